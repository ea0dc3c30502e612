// The opening: its timer, what a tap does at each step, the hand-over to the profile editor and
// back, and the start button. Times are counted from the end of the screen's entry.
#include <gtest/gtest.h>

#include "engine/particle_system.hpp"
#include "story/opening_scene.hpp"
#include "support/story_world.hpp"

namespace {

class Opening : public tmtest::StoryWorld {
protected:
    void SetUp() override {
        StoryWorld::SetUp();
        opening = &start<OpeningScene>(kScreenOpening);
    }
    std::string text(int n) const { return "spriteText0" + std::to_string(n); }
    // Which of the six texts show, as "012" for texts 0, 1 and 2.
    std::string texts() const {
        std::string out;
        for (int i = 0; i < 6; ++i)
            if (shown(text(i))) out += char('0' + i);
        return out;
    }
    bool timer() const { return opening->isScheduled("openingUpdate"); }
    bool listening() const { return bool(opening->mTouchListener); }
    int fires() const {
        int n = 0;
        for (auto& c : opening->getChildren())
            if (std::dynamic_pointer_cast<eng::ParticleSystem>(c) && c->getLocalZOrder() == 999) ++n;
        return n;
    }
    // From the opening's start to the profile editor's OK, untouched; returns when OK was pressed.
    double saveProfile(double okAt = 13) {
        until(okAt);
        tap("btnOk");
        frames(1);
        tap("bg/btnOk");
        return okAt;
    }

    OpeningScene* opening = nullptr;
};

TEST_F(Opening, UntouchedItShowsATextEveryFiveSecondsThenWaitsForOk) {
    struct Row {
        double at;
        int step;
        const char* texts;
        bool lit, timer, listening, ok;
    };
    const Row rows[] = {
        {0.45, 0, "", false, true, false, false},   // the first background, nothing else yet
        {0.55, 0, "0", true, true, false, false},   // text 0 fading in over the lit background
        {0.85, 0, "0", true, true, true, false},    // taps count from 0.8 s
        {1.45, 0, "0", true, true, true, false},
        {1.55, 1, "0", true, true, true, false},    // the fade has ended: one step on
        {5.45, 1, "0", true, true, true, false},
        {5.55, 1, "01", true, true, true, false},
        {6.55, 2, "01", true, true, true, false},
        {10.55, 2, "012", true, false, false, false},  // text 2 stops the timer and the taps
        {11.45, 2, "012", true, false, false, false},
        {11.55, 3, "012", true, false, false, true},   // then the OK button fades in
        {60.0, 3, "012", true, false, false, true},    // and the opening waits for it
    };
    for (const Row& r : rows) {
        until(r.at);
        SCOPED_TRACE(testing::Message() << "at " << r.at << " s");
        EXPECT_EQ(opening->mOpeningStep, r.step);
        EXPECT_EQ(texts(), r.texts);
        EXPECT_EQ(shown("bg01"), r.lit);
        EXPECT_EQ(shown("bg00"), !r.lit);
        EXPECT_EQ(timer(), r.timer);
        EXPECT_EQ(listening(), r.listening);
        EXPECT_EQ(shown("btnOk"), r.ok);
        EXPECT_FALSE(shown("btnStart"));
    }
}

TEST_F(Opening, ATapBeforeTheListenerIsThereDoesNothing) {
    until(0.75);
    tapScreen();
    EXPECT_EQ(opening->mOpeningStep, 0);
    EXPECT_FALSE(opening->isSkipping());
    until(1.55);
    EXPECT_EQ(opening->mOpeningStep, 1);
}

TEST_F(Opening, ATapWhileATextFadesInShowsItAtOnceAndCountsItOnce) {
    until(1.0);
    tapScreen();
    EXPECT_EQ(opening->mOpeningStep, 1);
    EXPECT_EQ(node(text(0))->getOpacity(), 255);
    EXPECT_TRUE(opening->isSkipping());
    EXPECT_FALSE(timer());
    until(1.6);  // the timer's fade has ended meanwhile, without a second step
    EXPECT_EQ(opening->mOpeningStep, 1);
    until(3.45);
    EXPECT_TRUE(opening->isSkipping());
    EXPECT_FALSE(timer());
    until(3.55);  // 2.5 s after the tap: the timer again, every 5 s from 0.1 s on
    EXPECT_FALSE(opening->isSkipping());
    EXPECT_TRUE(timer());
    EXPECT_EQ(texts(), "0");
    until(3.65);
    EXPECT_EQ(texts(), "01");
    until(4.65);
    EXPECT_EQ(opening->mOpeningStep, 2);
    until(8.55);
    EXPECT_EQ(texts(), "01");
    until(8.65);
    EXPECT_EQ(texts(), "012");
    EXPECT_FALSE(timer());
}

TEST_F(Opening, ATapAtTheSecondTextLeavesTheThirdToTheNextTap) {
    until(2.0);
    tapScreen();
    EXPECT_EQ(opening->mOpeningStep, 2);
    EXPECT_EQ(texts(), "01");
    until(30);  // the timer stays stopped, the taps stay on
    EXPECT_EQ(opening->mOpeningStep, 2);
    EXPECT_FALSE(timer());
    ASSERT_TRUE(listening());
    tapScreen();
    EXPECT_EQ(opening->mOpeningStep, 3);
    EXPECT_EQ(texts(), "012");
    EXPECT_FALSE(listening());
    until(30.25);
    EXPECT_EQ(node("btnOk")->getOpacity(), 255);
    tapScreen();  // not seen: only the button answers now
    EXPECT_EQ(opening->mOpeningStep, 3);
}

TEST_F(Opening, OkHandsOverToTheProfileEditorAndSavingGoesOnEveryThreeSeconds) {
    until(13);
    tap("btnOk");
    EXPECT_EQ(dialogs(), std::vector<std::string>{"res/ProfileLayer.csb"});
    EXPECT_TRUE(find("bg/labelAlert")->isVisible());
    EXPECT_EQ(texts(), "");
    EXPECT_FALSE(node("btnOk")->isVisible());
    until(40);  // the opening stands still while the editor is open
    EXPECT_EQ(opening->mOpeningStep, 3);
    EXPECT_FALSE(timer());
    tap("bg/btnOk");
    const double saved = 40;
    struct Row {
        double after;
        int step;
        const char* texts;
        bool listening, start;
        int fires;
    };
    const Row rows[] = {
        {0.05, 3, "", false, false, 0},
        {0.15, 3, "3", true, false, 0},
        {1.05, 3, "3", true, false, 0},
        {1.15, 4, "3", true, false, 0},
        {3.05, 4, "3", true, false, 0},
        {3.15, 4, "34", true, false, 0},
        {6.05, 5, "34", true, false, 0},
        {6.15, 5, "345", false, false, 2},  // the last text brings the fire and stops the taps
        {7.05, 5, "345", false, false, 2},
        {7.15, 6, "345", false, true, 2},
    };
    for (const Row& r : rows) {
        until(saved + r.after);
        SCOPED_TRACE(testing::Message() << r.after << " s after saving");
        EXPECT_EQ(opening->mOpeningStep, r.step);
        EXPECT_EQ(texts(), r.texts);
        EXPECT_EQ(listening(), r.listening);
        EXPECT_EQ(shown("btnStart"), r.start);
        EXPECT_EQ(fires(), r.fires);
    }
    EXPECT_FALSE(timer());
}

TEST_F(Opening, EachTapStopsTheTimerUntilTwoAndAHalfSecondsAfterIt) {
    double saved = saveProfile();
    until(saved + 1.5);  // text 3 is in, text 4 is next
    tapScreen();
    EXPECT_EQ(opening->mOpeningStep, 5);
    EXPECT_EQ(texts(), "34");
    until(saved + 3.15);  // when the timer would have shown text 4, nothing comes
    EXPECT_EQ(texts(), "34");
    EXPECT_EQ(fires(), 0);
    until(saved + 4.05);
    EXPECT_EQ(texts(), "34");
    until(saved + 4.15);  // restarted 2.5 s after the tap, first run 0.1 s later
    EXPECT_EQ(texts(), "345");
    EXPECT_EQ(fires(), 2);
    until(saved + 5.2);
    EXPECT_EQ(opening->mOpeningStep, 6);
    EXPECT_TRUE(shown("btnStart"));
}

TEST_F(Opening, ATapAtTheLastTextEndsItAndTheRestartedTimerDoesNothing) {
    double saved = saveProfile();
    until(saved + 5);  // text 4 is in, text 5 is next
    tapScreen();
    EXPECT_EQ(opening->mOpeningStep, 6);
    EXPECT_EQ(texts(), "345");
    EXPECT_EQ(node("spriteText05")->getOpacity(), 255);
    EXPECT_EQ(fires(), 2);
    EXPECT_FALSE(listening());
    until(saved + 5.25);
    EXPECT_EQ(node("btnStart")->getOpacity(), 255);
    until(saved + 7.55);
    EXPECT_TRUE(timer());
    until(saved + 30);
    EXPECT_EQ(opening->mOpeningStep, 6);
    EXPECT_EQ(fires(), 2);
}

TEST_F(Opening, StartMarksTheOpeningSeenAndFadesToTheTimeline) {
    double saved = saveProfile();
    until(saved + 7.5);
    tap("btnStart");
    EXPECT_TRUE(get(state::keys::showOpening));
    EXPECT_EQ(effects().back(), 20);
    frames(1);
    EXPECT_TRUE(sceneReplaced());
    EXPECT_EQ(runningType(), kScreenTimeline);
    EXPECT_EQ(GameManager::getInstance()->mPrevScreenType, kScreenOpening);
}

TEST_F(Opening, NothingIsStoredUntilStart) {
    saveProfile();
    until(60);
    EXPECT_FALSE(get(state::keys::showOpening));
}

}  // namespace
