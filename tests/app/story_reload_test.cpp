// Play as you write: a script piped into the running game line by line, the story file changed
// between its lines; reload-story takes a sound story and refuses a broken one, whose problems
// are shown over the screen while the old story plays on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/child/child_process.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kMini = std::string(TM_FIXTURES) + "/story/mini.plist";

std::string readAll(const std::string& path) {
    std::ostringstream out;
    out << std::ifstream(path).rdbuf();
    return out.str();
}

// Writes a new file and renames it over the story, as editors save.
void save(const std::string& story, const std::string& text) {
    std::ofstream(story + ".new") << text;
    fs::rename(story + ".new", story);
}

}  // namespace

TEST(StoryReload, ASoundStoryIsTakenAndABrokenOneRefusedWhileTheOldPlaysOn) {
    fs::path dir = fs::path(testing::TempDir()) / ("tm-reload-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string story = (dir / "story.plist").string(), log = (dir / "out.txt").string();
    const std::string mini = readAll(kMini);
    save(story, mini);
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    std::vector<std::string> args = {TM_TMITTER, "--headless", "--clock", "1767225600", "--seed", "3",
                                     "--story", story, "--data-dir", (dir / "data").string(), "--script", "-"};
    // The script's lines come through a pipe on the game's standard input.
    child::Process game({args, log, {"TMITTER_AD_CONFIG_URL="}, [&] { dup2(pipeEnds[0], STDIN_FILENO); }});
    close(pipeEnds[0]);
    ASSERT_TRUE(game.started());
    auto send = [&](const std::string& lines) {
        ASSERT_EQ(write(pipeEnds[1], lines.data(), lines.size()), ssize_t(lines.size()));
    };
    // The file is changed only once the game has run the lines before (what they print says so),
    // as an author saves between looks at the game.
    auto waitFor = [&](const std::string& text) {
        for (int i = 0; i < 600 && readAll(log).find(text) == std::string::npos && !game.ended(); ++i) usleep(100000);
    };
    send("set bool show_opening true\nwait 9\nexpect-screen 6\nexpect-words First tmeet of follower 1\nmeasure opened\n");
    waitFor("measure opened");
    std::string edited = mini;
    edited.replace(edited.find("First tmeet of follower 1"), 25, "An edited first tmeet");
    save(story, edited);
    send("reload-story taken\nwait 0.1\nexpect-screen 6\nexpect-words An edited first tmeet\nexpect-no-words First tmeet of follower 1\n");
    waitFor("story taken again");
    std::string broken = edited;
    broken.replace(broken.find("<integer>10</integer>"), 21, "<string>hot</string>");
    save(story, broken);
    // The banner stays as long as the file is refused, the old story playing on, and goes the
    // moment it is mended.
    send("reload-story refused\nwait 1\nexpect-visible story_banner\nexpect-screen 6\nwait 30\n"
         "expect-visible story_banner\nexpect-words An edited first tmeet\n");
    waitFor("[TS0004]");
    save(story, mini);
    send("reload-story taken\nwait 0.1\nexpect-hidden story_banner\nexpect-screen 6\nexpect-words First tmeet of follower 1\nwait 2\n");
    close(pipeEnds[1]);
    int status = game.wait();
    std::string out = readAll(log);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(story + ":5:5: error: \"gauge\"[0]: not a number [TS0004]"), std::string::npos) << out;
    EXPECT_NE(out.find("banner: The story file is not taken (1 problem)"), std::string::npos) << out;
    // A story taken again shows what the check warns of it (the small story's routes are short).
    EXPECT_NE(out.find("notice: The story is taken, with "), std::string::npos) << out;
    EXPECT_NE(out.find("[TS0205]"), std::string::npos) << out;
    fs::remove_all(dir);
}

// Started from the desktop with --watch on a story that cannot be played, the game opens its
// window on the problems and waits: a save that mends the file starts the game; closing the
// window first ends it as the refusal would.
TEST(StoryReload, AWatchedStoryThatCannotBePlayedOpensTheWindowOnItsProblems) {
    fs::path dir = fs::path(testing::TempDir()) / ("tm-wait-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string story = (dir / "story.plist").string();
    const std::string mini = readAll(kMini);
    std::string broken = mini;
    broken.replace(broken.find("<integer>10</integer>"), 21, "<integer>10</intger>");
    auto waitFor = [](const std::string& log, const std::string& text) {
        for (int i = 0; i < 300 && readAll(log).find(text) == std::string::npos; ++i) usleep(100000);
        return readAll(log).find(text) != std::string::npos;
    };
    // A window of SDL's dummy driver: there, but on no display.
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "TMITTER_AD_CONFIG_URL="};
    for (bool mended : {true, false}) {
        SCOPED_TRACE(mended ? "mended" : "closed while broken");
        save(story, broken);
        std::string log = (dir / (mended ? "mended.txt" : "closed.txt")).string();
        fs::path data = dir / (mended ? "data-mended" : "data-closed");
        child::Process game({{TM_TMITTER, "--story", story, "--data-dir", data.string(), "--watch"}, log, env, {}});
        ASSERT_TRUE(game.started());
        ASSERT_TRUE(waitFor(log, "banner: The story file cannot be played yet (1 problem)")) << readAll(log);
        EXPECT_TRUE(game.running());
        if (mended) {
            save(story, mini);
            EXPECT_TRUE(waitFor(log, "story taken")) << readAll(log);
            EXPECT_TRUE(waitFor(log, "screen 0 -> 1")) << readAll(log);  // the splash hands over
        }
        int status = game.stop();
        EXPECT_EQ(status, mended ? 0 : 2) << readAll(log);
    }
    fs::remove_all(dir);
}

// --watch: a save of the story is taken within a second of game time and the screen shows its
// words; an edit that keeps the file's size is seen too; a broken save is refused once, not every
// second, while the old story plays on.
TEST(StoryReload, AWatchedStoryIsTakenWhenSavedAndABrokenSaveRefusedOnce) {
    std::string tmpl = (fs::temp_directory_path() / "tm-watch-XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    std::string story = (dir / "story.plist").string(), log = (dir / "out.txt").string();
    const std::string mini = readAll(kMini);
    save(story, mini);
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    std::vector<std::string> args = {TM_TMITTER, "--headless", "--clock", "1767225600", "--seed", "3", "--watch",
                                     "--story", story, "--data-dir", (dir / "data").string(), "--script", "-"};
    child::Process game({args, log, {"TMITTER_AD_CONFIG_URL="}, [&] { dup2(pipeEnds[0], STDIN_FILENO); }});
    close(pipeEnds[0]);
    ASSERT_TRUE(game.started());
    // Each batch of lines ends with a measure line: once it is printed, the lines before have run.
    auto play = [&](const std::string& lines, const std::string& mark) {
        std::string all = lines + "measure " + mark + "\n";
        ASSERT_EQ(write(pipeEnds[1], all.data(), all.size()), ssize_t(all.size()));
        for (int i = 0; i < 600 && readAll(log).find("measure " + mark) == std::string::npos && !game.ended(); ++i)
            usleep(100000);
        ASSERT_NE(readAll(log).find("measure " + mark), std::string::npos) << readAll(log);
    };
    play("set bool show_opening true\nwait 9\nexpect-screen 6\nexpect-words First tmeet of follower 1\n", "opened");
    std::string edited = mini;
    edited.replace(edited.find("First tmeet of follower 1"), 25, "Fresh tmeet of follower 1");
    ASSERT_EQ(edited.size(), mini.size()) << "an edit that keeps the size";
    save(story, edited);
    play("wait 1.5\nexpect-screen 6\nexpect-words Fresh tmeet of follower 1\nexpect-no-words First tmeet of follower 1\n",
         "edited");
    std::string broken = edited;
    broken.replace(broken.find("<integer>10</integer>"), 21, "<string>hot</string>");
    save(story, broken);
    play("wait 1.5\nexpect-visible story_banner\nwait 4\nexpect-words Fresh tmeet of follower 1\n", "refused");
    close(pipeEnds[1]);
    int status = game.wait();
    std::string out = readAll(log);
    EXPECT_EQ(status, 0) << out;
    size_t refusals = 0;  // the problem as printed on a line of its own, once per refusal
    std::string problem = "\n" + story + ":5:5: error:";
    for (size_t at = out.find(problem); at != std::string::npos; at = out.find(problem, at + 1)) ++refusals;
    EXPECT_EQ(refusals, 1u) << "the broken story was refused again and again:\n" << out;
    fs::remove_all(dir);
}
