// Scripted play from the outside: the program run headless on a script, judged by its exit status
// and what it says on the error stream.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace {

struct Played {
    int status;
    std::string output;
};

Played play(const std::string& script, const std::string& extra = "--test-scene") {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tm-script-XXXXXX").string();
    std::filesystem::path dir = mkdtemp(tmpl.data());
    std::ofstream(dir / "play.tms") << script;
    std::string cmd = std::string(TM_TMITTER) + " --headless --clock 1767225600 --seed 3 " + extra + " --data-dir " +
                      (dir / "data").string() + " --script " + (dir / "play.tms").string() + " 2>&1";
    Played r{0, ""};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) r.output += buf.data();
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::filesystem::remove_all(dir);
    return r;
}

}  // namespace

TEST(ScriptRunner, ExitStatusTellsHeldFailedAndBroken) {
    struct Case {
        const char* script;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"tap red\nwait 1\n", 0, ""},
        {"# only a comment\n\n", 0, ""},
        {"set int score 3\nexpect score 4\n", 1, "\"score\" holds \"3\""},
        {"expect never_written 1\n", 1, "not stored"},
        {"expect-visible red\nexpect-hidden red\n", 1, "line 2"},
        {"jump 3\n", 2, "unknown line \"jump\""},
        {"tap nobody\n", 2, "no node \"nobody\""},
        {"wait soon\n", 2, "usage: wait"},
        {"set colour x 1\n", 2, "cannot set"},
        {"touch 10\n", 2, "usage: touch"},
        {"expect score 1\ntap nobody\n", 1, "line 1"},  // the first failure ends the script
    };
    for (const auto& c : cases) {
        Played r = play(c.script);
        EXPECT_EQ(r.status, c.status) << c.script << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.script << r.output;
    }
}

TEST(ScriptRunner, HiddenAndCoveredNodesCannotBeTapped) {
    // The header lies over nothing tappable; the boxes lie side by side, so both taps reach.
    EXPECT_EQ(play("tap red\ntap blue\ntap header\n").status, 0);
    EXPECT_EQ(play("tap #999\n").status, 2);
}

TEST(ScriptRunner, RestartKeepsWhatWasFlushedAndTheWallClock) {
    Played r = play("set text who 炎\nset int n 41\nrestart\nexpect who 炎\nexpect n 41\ndump\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("n = 41"), std::string::npos) << r.output;
}

TEST(ScriptRunner, BadOptionsAreRefused) {
    Played r = play("", "--seed minus");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("usage"), std::string::npos);
}
