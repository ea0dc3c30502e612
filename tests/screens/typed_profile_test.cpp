// The profile editor played headless, the name and id typed with what an input method or a paste
// can bring: the save gets clean text (a name that shows nothing is saved as the empty name), cut to the limits in characters as the player sees them,
// and the log never carries a control character or a bidi control.
#include <gtest/gtest.h>

#include <string>

#include "support/run_game.hpp"

namespace {

const std::string kStory = "--story " + std::string(TM_FIXTURES) + "/story/screens.plist";

// From the timeline to my page's profile editor; the typing; OK; what the save then holds.
std::string profileScript(const std::string& name, const std::string& id, const std::string& keptName,
                          const std::string& keptId) {
    return "set bool show_opening true\n"
           "set bool tutorial_end true\n"
           "set bool officel_twitter true\n"
           "wait 9\n"
           "tap btnMypage\n"
           "wait 0.5\n"
           "tap btnProfile\n"
           "wait 0.5\n"
           "type 0 " + name + "\n"
           "type 1 " + id + "\n"
           "tap btnOk\n"
           "wait 0.5\n"
           "expect-screen 13\n"
           "expect user_name " + keptName + "\n"
           "expect user_id " + keptId + "\n";
}

bool hasUnsafeByte(const std::string& log) {
    for (size_t i = 0; i < log.size(); ++i) {
        auto c = static_cast<unsigned char>(log[i]);
        if (c < 0x20 && c != '\n') return true;
        if (log.compare(i, 3, "\u202E") == 0 || log.compare(i, 3, "\u2066") == 0) return true;
    }
    return false;
}

}  // namespace

TEST(TypedProfile, TheSaveKeepsCleanTextCutToTheLimitsInCharacters) {
    const struct {
        const char* what;
        std::string name, id, keptName, keptId;
    } rows[] = {
        {"bidi controls, controls and stray bytes", "\u202E炎\t上\x1b[0m\xff\u2066ほむ\u2069", "homu\x01_\u202Eok",
         "炎上[0m\uFFFDほ", "homu_ok"},
        {"emoji count one each", "👨‍👩‍👧🇯🇵👍🏽か\u3099炎上!!", "emoji_ok", "👨‍👩‍👧🇯🇵👍🏽か\u3099炎上!", "emoji_ok"},
        {"bidi marks and zero-width characters", "\u200F炎\u200B上\u2060\u200E", "\u200Bhomu\uFEFF", "炎上", "homu"},
        {"seven zero-width spaces are no name", "\u200B\u200B\u200B\u200B\u200B\u200B\u200B", "ok", "", "ok"},
        {"blanks and joiners are no name", "\u3000\u3164\u200D\uFE0F\u3000", "ok", "", "ok"},
        {"a very long paste", std::string(30000, 'x'), std::string(30000, 'y'), "xxxxxxx", "yyyyyyyyyy"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto played = tmtest::playScript(profileScript(row.name, row.id, row.keptName, row.keptId), kStory);
        EXPECT_EQ(played.status, 0) << played.output;
        EXPECT_FALSE(hasUnsafeByte(played.output)) << played.output;
    }
}
