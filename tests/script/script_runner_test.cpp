// Scripted play from the outside: the program run headless on a script, judged by its exit status
// and what it says on the error stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "support/run_game.hpp"
#include "support/temp_folder.hpp"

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
        // Time is finite and bounded: 48 hours at most in one line.
        {"wait 1e308\n", 2, "usage: wait SECONDS (0 to 172800)"},
        {"wait 99999999999\n", 2, "usage: wait"},
        {"wait 172800.5\n", 2, "usage: wait"},
        {"wait inf\n", 2, "usage: wait"},
        {"wait -1\n", 2, "usage: wait"},
        {"away 1e308\n", 2, "usage: away SECONDS (0 to 172800)"},
        {"away 172800\nwait 0\n", 0, ""},
        {"drag 0 0 10 10 1e308\n", 2, "usage: drag"},
        // A line that cannot mean anything is an error, not a pass or a failed expectation.
        {"expect-screen abc\n", 2, "usage: expect-screen TYPE (0 to 14)"},
        {"expect-screen 15\n", 2, "usage: expect-screen"},
        {"tap ////\n", 2, "\"////\" names no node"},
        {"video-network 7\n", 2, "usage: video-network"},
        {"restart now\n", 2, "usage: restart"},
        {"background please\n", 2, "usage: background"},
        {"expect-notice 8 none\n", 2, "usage: expect-notice"},
        {"expect-notice 1 soon\n", 2, "usage: expect-notice"},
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
    // What a finger could not reach is a script error, and the touch goes to nobody. The test
    // scene's boxes add 1 to their tag when tapped.
    struct Case {
        const char* script;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"tap covered\n", 2, "\"covered\" is covered by \"lid\" (tag 50)"},
        {"tap lid\nexpect-visible #51\n", 0, ""},
        {"tap hidden\n", 2, "\"hidden\" is hidden"},
        {"tap switched_off\n", 2, "\"switched_off\" is disabled"},
        {"tap inside_off\n", 2, "\"inside_off\" is disabled"},
        // Of the four "twin" boxes the top shown one is hit: not the one under it, nor a hidden one
        // under or over both.
        {"tap twin\nexpect-visible #201\nexpect-hidden #101\n", 0, ""},
    };
    for (const auto& c : cases) {
        tmtest::Played r = play(c.script);
        EXPECT_EQ(r.status, c.status) << c.script << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.script << r.output;
    }
}

// A run stopped by SIGTERM or SIGINT ends at once, in a wait as while the script is still being
// read, with 128 + the signal's number: never 0, which would read as a pass.
TEST(ScriptRunner, SigtermAndSigintStopARunAtOnce) {
    tmtest::TempFolder folder("stop");
    std::string dir = folder.path().string();
    std::string game = std::string(TM_TMITTER) + " --headless --test-scene --data-dir " + dir + "/data";
    // 48 game hours take the test scene well under a second: many of them outlast any delay.
    std::ofstream script(dir + "/long.tms");
    script << "measure started\n";
    for (int i = 0; i < 300; ++i) script << "wait 172800\n";
    script.close();
    for (auto [name, status] : {std::pair<std::string, int>{"TERM", 143}, {"INT", 130}}) {
        SCOPED_TRACE(name);
        // In the waits: the signal comes once the script has begun.
        tmtest::Played r = tmtest::runCommand(
            "cd " + dir + " && { " + game + " --script long.tms > out 2>&1 & pid=$!; "
            "for i in $(seq 600); do grep -q started out && break; sleep 0.05; done; kill -" + name +
            " $pid; wait $pid; echo status=$?; cat out; }");
        EXPECT_NE(r.output.find("status=" + std::to_string(status)), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("script stopped by SIG" + name + " at game clock "), std::string::npos) << r.output;
        // Between lines: the script comes slowly through a pipe that never ends.
        r = tmtest::runCommand("cd " + dir + " && rm -f pipe && mkfifo pipe && { " + game +
                               " --script - < pipe & pid=$!; exec 3> pipe; echo 'wait 1' >&3; sleep 1; kill -" +
                               name + " $pid; exec 3>&-; wait $pid; echo status=$?; }");
        EXPECT_NE(r.output.find("status=" + std::to_string(status)), std::string::npos) << r.output;
    }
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
