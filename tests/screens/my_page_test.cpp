// My page: the player's icon, name and id; the three switches, stored at once, with the tap sound
// of the effect switch following the old setting; the service buttons and what they ask of the
// host; the official-account invitation on the first visit after the tutorial; a fingertip's
// touch around the small buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "screens/tm_my_page_scene.hpp"
#include "support/screen_world.hpp"

using namespace tmtest;
using namespace state;

namespace {

class MyPage : public ScreenWorld {
protected:
    // The invitation is marked as already made, so that opening the page shows no dialog of its
    // own; the test of the invitation takes the mark back.
    void SetUp() override {
        ScreenWorld::SetUp();
        set(keys::officialTwitter, true);
    }
    Common& openPage() { return open<TmMyPageScene>(kScreenMyPage, 0, kScreenTimeline); }
    // The name has to belong to a label on the page, as the result of the cast is used unchecked.
    std::string label(const std::string& name) const {
        return std::dynamic_pointer_cast<eng::Label>(find(name))->getString();
    }
    // The kind has to match in full, so "music" does not count the "music-stop" events.
    int count(const std::string& kind) const {
        int n = 0;
        for (auto& e : audio.events()) n += e.kind == kind;
        return n;
    }
};

TEST_F(MyPage, AFreshSaveShowsTheDefaultPlayerAndAllSwitchesOn) {
    openPage();
    EXPECT_EQ(std::dynamic_pointer_cast<eng::Sprite>(find("myIcon"))->getSource(), "myicon_big_01.png");
    EXPECT_EQ(label("myName"), "炎");
    EXPECT_EQ(label("myId"), "@homu_homu");
    for (auto name : {"btnBgm", "btnSe", "btnNotice"}) EXPECT_TRUE(button(name)->isBright()) << name;
}

// The music setting is left alone, which shows that each switch is drawn from its own key.
TEST_F(MyPage, SwitchesStoredOffAreDrawnDimmed) {
    set(keys::seOn, false);
    set(keys::noticeOn, false);
    openPage();
    EXPECT_TRUE(button("btnBgm")->isBright());
    EXPECT_FALSE(button("btnSe")->isBright());
    EXPECT_FALSE(button("btnNotice")->isBright());
}

struct SwitchCase {
    const char* button;
    // A pointer to the key lets one test body read and write whichever setting the row names.
    const state::Key<bool>* key;
    bool before;
    int tapSounds;
};

class MyPageSwitch : public MyPage, public testing::WithParamInterface<SwitchCase> {};

// The second tap has to bring back the stored value, so the switch turns over and does not just
// set one state.
TEST_P(MyPageSwitch, ATapTurnsTheSettingOverAndStoresIt) {
    const SwitchCase& c = GetParam();
    set(*c.key, c.before);
    openPage();
    tap(c.button);
    EXPECT_EQ(get(*c.key), !c.before);
    EXPECT_EQ(button(c.button)->isBright(), !c.before);
    // Read between the two taps, so that it counts the first one only.
    EXPECT_EQ(effects(), c.tapSounds);
    tap(c.button);
    EXPECT_EQ(get(*c.key), c.before);
}

INSTANTIATE_TEST_SUITE_P(, MyPageSwitch, testing::Values(
    SwitchCase{"btnSe", &keys::seOn, true, 1},    // the tap still sounds, with the old setting
    SwitchCase{"btnSe", &keys::seOn, false, 0},   // and turning it on is silent
    SwitchCase{"btnNotice", &keys::noticeOn, true, 1},
    SwitchCase{"btnNotice", &keys::noticeOn, false, 1},
    SwitchCase{"btnBgm", &keys::bgmOn, true, 1}));

// Turning the music off has to clear the stored id of the playing music as well as stop it;
// turning it on again starts the page's music without leaving the page.
TEST_F(MyPage, MusicStopsAtOnceAndComesBackWithTheScreensOwn) {
    openPage();
    tap("btnBgm");
    EXPECT_EQ(count("music-stop"), 1);
    EXPECT_EQ(get(keys::playBgmId), 0);
    // Drops the events so far, so that the count below holds only what the second tap started.
    audio.clearEvents();
    tap("btnBgm");
    EXPECT_EQ(count("music"), 1);
    EXPECT_EQ(get(keys::playBgmId), 2);  // the music of my page
}

struct ServiceCase {
    const char* button;
    std::string call;
};

class MyPageService : public MyPage, public testing::WithParamInterface<ServiceCase> {};

// The whole list of calls is compared, so a second or a different request to the host fails the
// test too, and each tap makes one sound.
TEST_P(MyPageService, TheButtonAsksTheHost) {
    openPage();
    tap(GetParam().button);
    EXPECT_EQ(host.callTexts(), std::vector<std::string>{GetParam().call});
    EXPECT_EQ(effects(), 1);
}

INSTANTIATE_TEST_SUITE_P(, MyPageService, testing::Values(
    ServiceCase{"btnTwitter", "showShareDialog(\"Playing Tmitter\", \"twitter.android\", \"shareimg.jpg\")"},
    ServiceCase{"btnLine", "showShareDialog(\"Playing Tmitter\", \"line.android\", \"shareimg.jpg\")"},
    ServiceCase{"btnReview", "showOpenUrl(\"https://play.google.com/store/apps/details?id=com.example.tmitter\")"},
    ServiceCase{"btnOfficialTwitter", "showOpenUrl(\"https://example.com/tmitter/official\")"}));

TEST_F(MyPage, HelpAndCreditsOpenTheirDialogs) {
    for (auto [name, file] : {std::pair{"btnHowTo", "res/DialogHelp.csb"}, std::pair{"btnCredit", "res/DialogCredit.csb"}}) {
        // Opened anew for each button, so the list of dialogs holds only the one this tap opened.
        openPage();
        tap(name);
        EXPECT_EQ(dialogs(), std::vector<std::string>{file}) << name;
    }
}

// An opening before the end of the tutorial shows nothing and does not use up the invitation,
// because the next one still makes it. That opening stores the mark, and the third stays without a
// dialog.
TEST_F(MyPage, TheOfficialAccountIsOfferedOnceAfterTheTutorial) {
    set(keys::officialTwitter, false);
    set(keys::tutorialEnd, false);
    openPage();
    EXPECT_EQ(dialogs(), std::vector<std::string>{});
    set(keys::tutorialEnd, true);
    openPage();
    EXPECT_EQ(dialogs(), std::vector<std::string>{"res/DialogTwitter.csb"});
    EXPECT_TRUE(get(keys::officialTwitter));
    openPage();
    EXPECT_EQ(dialogs(), std::vector<std::string>{});
}

// The small buttons take a fingertip's touch (72 design units, 44 CSS pixels on a phone) around
// their pictures: a touch just below the picture works, one below the fingertip's reach does not
// (the switch below, nearer then, may take it).
TEST_F(MyPage, SmallButtonsTakeAFingertipJustOutsideTheirPictures) {
    openPage();
    auto touchBelow = [&](const std::string& name, float by) {
        auto box = find(name)->getWorldBoundingBox();
        eng::Vec2 at{box.minX() + box.size.width / 2, box.minY() - by};
        auto& touches = eng::Director::get().touches();
        touches.began(at);
        touches.ended(at);
    };
    auto reach = [&](const std::string& name) { return (kFingerTouch.height - find(name)->getWorldBoundingBox().size.height) / 2; };
    ASSERT_GT(reach("btnSe"), 4) << "the switch's picture is lower than a fingertip";
    touchBelow("btnSe", reach("btnSe") + 3);
    EXPECT_TRUE(get(keys::seOn)) << "beyond the fingertip's reach";
    touchBelow("btnSe", reach("btnSe") - 3);
    EXPECT_FALSE(get(keys::seOn));
    ASSERT_GT(reach("btnTwitter"), 4);
    touchBelow("btnTwitter", reach("btnTwitter") - 3);
    auto calls = host.callTexts();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](auto& c) { return c.rfind("showShareDialog(", 0) == 0; }));
}

}  // namespace
