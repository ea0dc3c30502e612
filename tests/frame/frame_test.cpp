// The screen frame: text helpers, the rounded box, music choice and the leave notice.
#include <gtest/gtest.h>

#include "engine/audio_engine.hpp"
#include "engine/draw_node.hpp"
#include "engine/file_utils.hpp"
#include "engine/log.hpp"
#include "frame/common.hpp"
#include "services/platform.hpp"
#include "sound/sounds.hpp"
#include "state/keys.hpp"
#include "support/headless_video.hpp"
#include "support/temp_store.hpp"

namespace {

// The fixture lends the game's Platform a store and a sound engine that live in the test itself,
// so what the frame plays and saves can be read back.
class Frame : public tmtest::HeadlessVideoTest {
protected:
    void SetUp() override {
        tmtest::HeadlessVideoTest::SetUp();
        std::string root = std::string(TM_FIXTURES) + "/../..";
        eng::FileUtils::get().addSearchPath(root);
        eng::FileUtils::get().addSearchPath(root + "/res");
        // The sound table comes from the fixtures. TearDown() clears the override again, since
        // FileUtils is shared by the whole process.
        eng::FileUtils::get().setOverride("sounds.plist", std::string(TM_FIXTURES) + "/sound/sounds.plist");
        audio.init(true);
        // Platform keeps pointers to this fixture's store and audio, so TearDown() empties it
        // before they are destroyed.
        Platform::get() = Platform{&*store, &audio, nullptr};
        GameManager::getInstance()->reset();
        eng::setLogQuiet(true);
    }
    void TearDown() override {
        // The sink set by the last test holds a reference to a local vector that is gone by now,
        // so it must be removed before destroying the director can log anything.
        eng::setLogSink(nullptr);
        eng::FileUtils::get().setOverride("sounds.plist", "");
        eng::setLogQuiet(false);
        Platform::get() = Platform{};
        eng::Director::destroy();
        tmtest::HeadlessVideoTest::TearDown();
    }
    int musicStarts() {
        int n = 0;
        // The comparison counts as 0 or 1, so the sum is the number of music events since they
        // were last cleared.
        for (auto& e : audio.events()) n += e.kind == "music";
        return n;
    }
    TempStore store;
    eng::AudioEngine audio;
};

}  // namespace

TEST(TextHelpers, StrReplaceSearchesOnAfterTheInsertedText) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // In "aaa" each a becomes "aa", giving six letters. A search that began again inside the
    // inserted text would find a new a there and not end.
    const Case cases[] = {
        {"[NAME]さん、[NAME]！", "[NAME]", "炎", "炎さん、炎！"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"@[ID] hi", "[ID]", "homu_homu", "@homu_homu hi"},
        {"no placeholder", "[ID]", "x", "no placeholder"},
        {"[ID", "[ID]", "x", "[ID"},  // shorter than the search text
        {"", "[NAME]", "x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Common::strReplace(c.text, c.from, c.to), c.expected) << c.text;
}

TEST_F(Frame, LineHeightIsSixtyForOrdinarySizes) {
    Common frame;
    // These sizes may fall one short of 60, but 22 must give it exactly.
    for (float size : {20.f, 22.f, 24.f, 26.f, 30.f}) EXPECT_GE(frame.getLineHeight(size), 59) << size;
    EXPECT_EQ(frame.getLineHeight(22), 60);
}

TEST_F(Frame, FontLabelIsScaledAndItsHeightCorrected) {
    Common frame;
    auto label = frame.createWithFont("炎上しました", "res/font.fnt", 22);
    // The scale is the size over 50: 22 / 50 = 0.44.
    EXPECT_FLOAT_EQ(label->getScale(), 0.44f);
    EXPECT_EQ(label->getColor(), eng::Color3B::black());
    eng::Size before = label->getContentSize();
    frame.setLabelHeight(label, 22);
    EXPECT_FLOAT_EQ(label->getContentSize().width, before.width);
    // setLabelHeight() turns the height into the one seen on screen and leaves the width unscaled.
    // A label 60 high would become 26.4 at this size.
    EXPECT_FLOAT_EQ(label->getContentSize().height, before.height * 0.44f);
}

TEST_F(Frame, DrawBoxIsARoundedRectangleOfThirtySixPoints) {
    Common frame;
    auto box = frame.getDrawBox({200, 100}, 15, {255, 0, 0, 255});
    ASSERT_EQ(box->getShapes().size(), 1u);
    const auto& pts = box->getShapes()[0].points;
    // Each corner has nine points: 0 to 8 bottom left, 9 to 17 bottom right, 18 to 26 top right
    // and 27 to 35 top left. The checks below look at where the first three quarters end.
    ASSERT_EQ(pts.size(), 36u);
    EXPECT_NEAR(pts[0].x, 0, 1e-4);   // bottom-left quarter starts on the left edge
    EXPECT_NEAR(pts[0].y, 15, 1e-4);
    EXPECT_NEAR(pts[8].x, 15, 1e-4);  // and ends on the bottom edge
    EXPECT_NEAR(pts[8].y, 0, 1e-4);
    EXPECT_NEAR(pts[17].x, 200, 1e-4);
    EXPECT_NEAR(pts[26].y, 100, 1e-4);
    // No point may lie outside the 200 by 100 box, apart from a small allowance for floating
    // point.
    for (auto& p : pts) {
        EXPECT_GE(p.x, -1e-4);
        EXPECT_LE(p.x, 200 + 1e-4);
        EXPECT_GE(p.y, -1e-4);
        EXPECT_LE(p.y, 100 + 1e-4);
    }
}

TEST_F(Frame, SameMusicIsNotRestartedAndSwitchesAreHonoured) {
    Sounds::playBgm(2, true);
    Sounds::playBgm(2, true);
    // The second call finds track 2 already recorded as playing and starts nothing.
    EXPECT_EQ(musicStarts(), 1);
    EXPECT_EQ(state::get(*store, state::keys::playBgmId), 2);
    Sounds::playBgm(3, true);
    EXPECT_EQ(musicStarts(), 2);

    state::set(*store, state::keys::bgmOn, false);
    Sounds::playBgm(5, true);
    EXPECT_EQ(musicStarts(), 2);
    EXPECT_EQ(state::get(*store, state::keys::playBgmId), 3) << "music switched off leaves the record alone";

    state::set(*store, state::keys::seOn, false);
    // The music starts from above are still recorded, so they are cleared for an empty list to
    // mean that the effect was silent.
    audio.clearEvents();
    Sounds::playSE(20);
    EXPECT_TRUE(audio.events().empty());
}

TEST(ScreenMusic, FollowsTheScreenType) {
    struct Case {
        int type, follower, music;
    };
    // The follower matters for two screens here: the flaming end gives 7 for follower 6 and 6 for
    // follower 2, and the reply screen gives 4 for follower 7 and 2 for follower 3. A result of 0
    // means no music.
    const Case cases[] = {{kScreenOpening, 0, 1}, {kScreenFireEnding, 6, 7}, {kScreenFireEnding, 2, 6},
                          {kScreenEndRoll, 0, 9}, {kScreenTrueEnding, 0, 8}, {kScreenReply, 7, 4},
                          {kScreenReply, 3, 2},   {kScreenMail, 0, 3},       {kScreenDetail, 0, 2},
                          {kScreenSplash, 0, 0},  {kScreenLoading, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Sounds::bgmForScreen(c.type, c.follower), c.music) << "type " << c.type;
}

// The frame plays the screen's music, and a screen with none keeps whatever plays.
TEST_F(Frame, ScreenMusicIsPlayedByTheFrame) {
    Common frame;
    // Clears the recorded track, so the 7 below can only come from setBgm().
    state::set(*store, state::keys::playBgmId, 0);
    GameManager::getInstance()->mScreenType = kScreenFireEnding;
    GameManager::getInstance()->mFollowerId = 6;
    frame.setBgm();
    EXPECT_EQ(state::get(*store, state::keys::playBgmId), 7);
    // The loading screen's track is 0. If setBgm() passed that on, this 4 would be replaced.
    state::set(*store, state::keys::playBgmId, 4);
    GameManager::getInstance()->mScreenType = kScreenLoading;
    frame.setBgm();
    EXPECT_EQ(state::get(*store, state::keys::playBgmId), 4) << "the loading screen keeps what plays";
}

TEST_F(Frame, BackgroundFollowsTheScreenBeingBuiltAndLeavingIsLogged) {
    struct Case {
        int type;
        eng::Color3B colour;
    };
    for (const Case& c : {Case{kScreenSplash, {255, 255, 255}}, Case{kScreenLoading, {0, 0, 0}},
                          Case{kScreenOpening, {0, 0, 0}}, Case{kScreenTimeline, {255, 255, 255}}}) {
        // The type must be set before createScene(), because the screen takes its background
        // colour from it while being built.
        GameManager::getInstance()->mScreenType = c.type;
        auto scene = Common::createScene<Common>();
        auto screen = scene->getChildren().at(0);
        EXPECT_EQ(screen->getChildByName("background")->getColor(), c.colour) << "type " << c.type;
    }
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& l) { lines.push_back(l); });
    GameManager::getInstance()->mScreenType = kScreenTimeline;
    eng::Director::get().runWithScene(Common::createScene<Common>());
    GameManager::getInstance()->mScreenType = kScreenMyPage;  // as navigation sets it before building
    eng::Director::get().replaceScene(Common::createScene<Common>());
    // Gives the director a frame in which to finish the replacement.
    eng::Director::get().step(1 / 60.f);
    // Gives the line's place in the log, or lines.size() when it was not logged.
    auto at = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
    ASSERT_LT(at("request NULL"), long(lines.size()));
    // The two lines must follow each other directly, with the cancel first.
    EXPECT_EQ(at("callback cancel") + 1, at("request NULL"));
    EXPECT_LT(at("request NULL"), at("screen 6 leaves the stage")) << "the screen that leaves is named";
    // Equal to the size means not found: the new screen, 13, has not left. The leaving one is
    // named 6 although mScreenType is already 13, so a screen remembers the type it was built
    // with.
    EXPECT_EQ(at("screen 13 leaves the stage"), long(lines.size()));
}
