// Starting the game on a story file: one that breaks the rules is refused with every problem
// named by the file as given and the place in it, before anything is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <unistd.h>

#include <memory>

#include "engine/sqlite_store.hpp"
#include "support/run_game.hpp"
#include "support/temp_folder.hpp"

namespace {

const std::string kFixtures = TM_FIXTURES;

std::string readMini() {
    std::ifstream in(kFixtures + "/story/mini.plist", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct Refused {
    const char* what;
    const char* find;     // a text of the mini story that occurs once…
    const char* replace;  // …and what it becomes
    const char* place;    // "LINE:COL" of the element the problem is about
    const char* says;     // after "FILE:LINE:COL: error: "
    const char* code;
};

const Refused kRefused[] = {
    {"a gauge written as a text", "<integer>10</integer>", "<string>hot</string>", "5:5", R"("gauge"[0]: not a number)", "TS0004"},
    {"a gauge that is no number", "<integer>10</integer>", "<real>nan</real>", "5:5", R"("gauge"[0]: not a finite number)", "TS0011"},
    {"an endless gauge", "<integer>10</integer>", "<real>-inf</real>", "5:5", R"("gauge"[0]: not a finite number)", "TS0011"},
    {"a block in follower 6's mail", "<string>Go away</string>\n          <key>fire_flag</key><integer>2</integer>",
     "<string>Go away</string>\n          <key>block</key><true/>",
     "547:9", R"("branch"[5][0][2]: a block in follower 6's mail)", "TS0019"},
    {"a text that is not UTF-8", "Follower 6 opens the thread", "Follower 6 \xff opens the thread",
     "370:13", R"("branch_tmeet"[5][0]: "tmeet" is not valid UTF-8 text)", "TS0010"},
    {"a key written twice", "<key>PACKAGE_NAME</key><string>com.example.tmitter</string>",
     "<key>PACKAGE_NAME</key><string>com.example.tmitter</string><key>PACKAGE_NAME</key><string>com.example.other</string>",
     "93:82", R"("app": "PACKAGE_NAME" is written twice, first on line 93)", "TS0022"},
};

}  // namespace

TEST(Start, AStoryThatCannotBePlayedIsRefusedNamingTheFileAndThePlace) {
    const std::string mini = readMini();
    tmtest::TempFolder dir("start");
    for (const Refused& r : kRefused) {
        SCOPED_TRACE(r.what);
        std::string text = mini;
        size_t at = text.find(r.find);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(text.find(r.find, at + 1), std::string::npos);
        text.replace(at, std::strlen(r.find), r.replace);
        std::string broken = dir.file("broken_story.plist");
        std::ofstream(broken, std::ios::binary) << text;

        auto played = tmtest::playScript("wait 1\n", "--story " + broken);
        EXPECT_EQ(played.status, 2) << played.output;
        EXPECT_NE(played.output.find("the story file cannot be played (1 problem)\n"), std::string::npos) << played.output;
        size_t line = played.output.find(broken + ":" + r.place + ": error: " + r.says);
        EXPECT_NE(line, std::string::npos) << played.output;
        EXPECT_EQ(played.output.find(std::string("[") + r.code + "]\n", line),
                  played.output.find('\n', line) - std::strlen(r.code) - 2)
            << played.output;
    }
}

TEST(Start, AMissingOrOversizedStoryIsRefusedBeforeItIsRead) {
    std::string missing = kFixtures + "/story/does_not_exist.plist";
    auto r = tmtest::playScript("wait 1\n", "--story " + missing);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(missing + ": error: not found [TS0001]"), std::string::npos) << r.output;

    // A sparse file: 300 MB long, it takes no disk, and reading it would take a gigabyte of memory.
    tmtest::TempFolder dir("start");
    std::string huge = dir.file("huge_story.plist");
    std::ofstream(huge) << "<?xml version=\"1.0\"?>";
    std::filesystem::resize_file(huge, uintmax_t(300) << 20);
    r = tmtest::playScript("wait 1\n", "--story " + huge);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(huge + ": error: 300 MB, larger than a story file may be (32 MB) [TS0003]"), std::string::npos) << r.output;

    r = tmtest::playScript("expect-screen 0\n", "--story " + kFixtures + "/story/mini.plist");
    EXPECT_EQ(r.status, 0) << r.output;
}

// One game per save: a second game on the same data folder says so and ends, and the first, in its
// window, is brought to the front; once the first has ended the save is free again.
TEST(Start, ASecondGameOnTheSameSaveStepsAsideAndRaisesTheFirst) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tm-twice-XXXXXX").string();
    std::filesystem::path dir = mkdtemp(tmpl.data());
    std::string data = (dir / "data").string();
    std::ofstream(dir / "long.tms") << "wait 120\n";
    std::ofstream(dir / "short.tms") << "wait 1\n";
    auto output = [&](const char* name) {
        std::stringstream text;
        text << std::ifstream(dir / name).rdbuf();
        return text.str();
    };
    auto eventually = [](const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return done();
    };
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "TMITTER_AD_CONFIG_URL="};
    {
        child::Process first({{TM_TMITTER, "--data-dir", data, "--script", (dir / "long.tms").string()},
                              (dir / "first.txt").string(), env, {}});
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(data + "/save.db"); })) << output("first.txt");
        child::Process second({{TM_TMITTER, "--headless", "--data-dir", data, "--script", (dir / "short.tms").string()},
                               (dir / "second.txt").string(), env, {}});
        EXPECT_EQ(second.wait(), 1);
        EXPECT_NE(output("second.txt").find("another game is already playing on the save in " + data), std::string::npos)
            << output("second.txt");
        EXPECT_NE(output("second.txt").find("its window comes to the front"), std::string::npos) << output("second.txt");
        EXPECT_TRUE(eventually([&] { return output("first.txt").find("this one comes to the front") != std::string::npos; }))
            << output("first.txt");
        EXPECT_TRUE(first.running()) << "the request ended the first game";
        first.stop();
    }
    child::Process third({{TM_TMITTER, "--headless", "--data-dir", data, "--script", (dir / "short.tms").string()},
                          (dir / "third.txt").string(), env, {}});
    EXPECT_EQ(third.wait(), 0) << output("third.txt");
    std::filesystem::remove_all(dir);
}

namespace {

bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return done();
}

// An X display of this run's own (Xvfb, no window manager); a number another program holds is
// passed over. name() is empty when none could be started.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::filesystem::path& dir) {
        for (int n = 100 + getpid() % 800, tries = 0; tries < 20 && mName.empty(); ++n, ++tries) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(socket)) continue;
            mServer = std::make_unique<child::Process>(
                std::vector<std::string>{"/usr/bin/Xvfb", ":" + std::to_string(n), "-nolisten", "tcp", "-screen", "0",
                                         "1280x1200x24"},
                (dir / "xvfb.txt").string());
            if (eventually([&] { return std::filesystem::exists(socket) || mServer->ended(); }) && !mServer->ended())
                mName = ":" + std::to_string(n);
        }
    }
    const std::string& name() const { return mName; }
    void end() { mServer->stop(); }

private:
    std::unique_ptr<child::Process> mServer;
    std::string mName;
};

}  // namespace

// The display's server ends under a game in a window: the game leaves the screen as when its
// window closes (the time it left kept in the save) and the process ends at once, save released.
TEST(Start, AGameWhoseDisplayIsLostKeepsItsSaveAndEnds) {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb";
    tmtest::TempFolder dir("display");
    std::string data = dir.file("data");
    VirtualDisplay display(dir.path());
    ASSERT_FALSE(display.name().empty()) << "no display could be started";
    std::ofstream(dir.file("long.tms")) << "wait 120\n";
    child::Process game({{TM_TMITTER, "--data-dir", data, "--script", dir.file("long.tms")}, dir.file("game.txt"),
                         {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "TMITTER_AD_CONFIG_URL=",
                          "TMITTER_VERBOSE=1"}, {}});
    std::string save = data + "/save.db";
    // The save is opened before the window: the display goes once the splash has shown in it.
    auto shown = [&] {
        std::stringstream log;
        log << std::ifstream(dir.file("game.txt")).rdbuf();
        return log.str().find("screen 0 -> 1") != std::string::npos;
    };
    ASSERT_TRUE(eventually([&] { return shown() || game.ended(); }) && !game.ended());
    display.end();
    EXPECT_TRUE(eventually([&] { return game.ended(); })) << "the game lived on without its display";
    EXPECT_EQ(game.wait(), 1);
    std::stringstream out;
    out << std::ifstream(dir.file("game.txt")).rdbuf();
    EXPECT_NE(out.str().find("the display has gone"), std::string::npos) << out.str();
    auto kept = eng::SqliteStore::open(save);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->getBool("did_enter_background", false)) << "the game did not leave the screen first";
}

// Under X the window names itself as the menu entry does (its class is the entry's
// StartupWMClass), carries the game's icon, and opens where the player left it.
TEST(Start, TheWindowIsKnownToTheDesktopByTheMenuEntryAndOpensWhereItWasLeft) {
    if (!std::filesystem::exists("/usr/bin/Xvfb") || !std::filesystem::exists("/usr/bin/xprop"))
        GTEST_SKIP() << "no Xvfb or xprop";
    tmtest::TempFolder dir("window");
    std::string data = dir.file("data");
    std::filesystem::create_directories(data);
    std::ofstream(data + "/window.txt") << "200 150 420 746\n";
    VirtualDisplay display(dir.path());
    ASSERT_FALSE(display.name().empty()) << "no display could be started";
    std::ofstream(dir.file("long.tms")) << "wait 120\n";
    child::Process game({{TM_TMITTER, "--data-dir", data, "--script", dir.file("long.tms")}, dir.file("game.txt"),
                         {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "TMITTER_AD_CONFIG_URL=",
                          }, {}});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(data + "/save.db") || game.ended(); }) && !game.ended());
    std::string x = " -display " + display.name() + " -name Tmitter";
    tmtest::Played props;
    ASSERT_TRUE(eventually([&] { return (props = tmtest::runCommand("xprop" + x + " -f _NET_WM_ICON 32c WM_CLASS _NET_WM_ICON")).status == 0; }))
        << props.output;
    std::stringstream entry;
    entry << std::ifstream(std::string(TM_FIXTURES) + "/../../packaging/com.example.tmitter.desktop").rdbuf();
    EXPECT_NE(entry.str().find("\nStartupWMClass=com.example.tmitter\n"), std::string::npos) << entry.str();
    EXPECT_NE(props.output.find("WM_CLASS(STRING) = \"com.example.tmitter\", \"com.example.tmitter\""), std::string::npos)
        << props.output;
    EXPECT_NE(props.output.find("_NET_WM_ICON(CARDINAL) = 256, 256, "), std::string::npos) << props.output.substr(0, 400);
    tmtest::Played where = tmtest::runCommand("xwininfo" + x);
    EXPECT_NE(where.output.find("Absolute upper-left X:  200"), std::string::npos) << where.output;
    EXPECT_NE(where.output.find("Absolute upper-left Y:  150"), std::string::npos) << where.output;
    EXPECT_NE(where.output.find("Width: 420"), std::string::npos) << where.output;
    game.stop();
}

// A player's terminal shows the game's own messages only; the trace of every screen and sound
// comes with --verbose, or TMITTER_VERBOSE=1.
TEST(Start, TheTraceIsQuietUnlessAskedFor) {
    tmtest::TempFolder dir("verbose");
    std::ofstream(dir.file("play.tms")) << "wait 4\n";
    auto run = [&](const std::string& env, const std::string& option) {
        return tmtest::runCommand("TMITTER_AD_CONFIG_URL= TMITTER_VERBOSE=" + env + " " + TM_TMITTER + " --headless " + option +
                                  " --data-dir " + dir.file(option + env) + " --script " + dir.file("play.tms"));
    };
    const struct {
        const char* env;
        const char* option;
        bool trace;
    } rows[] = {{"", "", false}, {"0", "", false}, {"", "--verbose", true}, {"1", "", true}};
    for (const auto& row : rows) {
        tmtest::Played played = run(row.env, row.option);
        SCOPED_TRACE(std::string("TMITTER_VERBOSE=") + row.env + " " + row.option);
        EXPECT_EQ(played.status, 0) << played.output;
        EXPECT_EQ(played.output.find("INFO: screen 0 -> 1") != std::string::npos, row.trace) << played.output;
        EXPECT_EQ(played.output.find("INFO") != std::string::npos, row.trace) << played.output;
    }
}
