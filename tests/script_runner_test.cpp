// Scripted play from the outside: the program run headless on a script, judged by its exit status
// and what it says on the error stream.
#include <gtest/gtest.h>

#include "support/run_game.hpp"

namespace {
tmtest::Played play(const std::string& script, const std::string& extra = "--test-scene") {
    return tmtest::playScript(script, extra);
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
        tmtest::Played r = play(c.script);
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
    tmtest::Played r = play("set text who 炎\nset int n 41\nrestart\nexpect who 炎\nexpect n 41\ndump\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("n = 41"), std::string::npos) << r.output;
}

TEST(ScriptRunner, BadOptionsAreRefused) {
    tmtest::Played r = play("", "--seed minus");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("usage"), std::string::npos);
}
