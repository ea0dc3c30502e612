// The world of a rule test: a fresh save, the fixture story "reply.plist" read as the rules take
// it, and a clock of the test's own at a set second with a set seed. No screen.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/plist.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"
#include "support/stored_lists.hpp"
#include "support/temp_store.hpp"

namespace tmtest {

class RuleWorld : public testing::Test {
protected:
    static constexpr int64_t kEpoch = 1767225600;  // 2026-01-01 00:00 UTC

    RuleWorld() {
        auto story = eng::readPlistFile(std::string(TM_FIXTURES) + "/story/reply.plist");
        EXPECT_TRUE(story.ok()) << story.error;
        settings = story.value;
        clock.useSimulated(kEpoch);
        clock.seed(7);
        state::set(*store, state::keys::tutorialEnd, true);
    }

    void writeThread(int f, const std::vector<std::array<int, 3>>& lines) { tmtest::writeThread(*store, clock, f, lines); }
    std::vector<std::string> thread(int f) { return threadLines(*store, f); }
    std::vector<std::string> timeline() { return timelineLines(*store); }

    const eng::Value& choice(int f, int branch, int position) { return state::choice(settings, f, branch, position); }

    TempStore store;
    eng::Value settings;
    eng::Clock clock;
};

}  // namespace tmtest
