/*
 * Plays the opening as a row of steps counted in mOpeningStep, moved on by a timer through
 * openingUpdate() or by a tap through skipOpening(). Both paths share that counter, and mSkipping
 * keeps a fade still running from counting a text the tap has already counted. The row halts at
 * text 2 until "profile_setting_end" starts the timer again, and ends at text 5, whose start
 * button leads to the timeline.
 */
#include "story/opening_scene.hpp"

#include <cstdio>

#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/notification_center.hpp"
#include "engine/ui_button.hpp"
#include "sound/sounds.hpp"
#include "story/footer_fire.hpp"
#include "state/keys.hpp"

namespace {

constexpr const char* kTimer = "openingUpdate";
// Texts are numbered from 0, so this is the sixth.
constexpr int kLastText = 5;
constexpr float kSkipCalm = 2.5f;  // a tap holds the timer back this long

void show(const eng::NodePtr& node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

OpeningScene::~OpeningScene() = default;

bool OpeningScene::setup() {
    mStoryRoot = eng::requireLayout("res/OpScene.csb");
    if (!mStoryRoot) return false;
    positionFillDefference(mStoryRoot);
    addChild(mStoryRoot, 1);
    OpeningScene* self = this;
    auto& notices = eng::NotificationCenter::get();
    notices.addObserver(weak_from_this(), "profile_setting_end",
                        [self](const std::string&, void* sender) { self->callOpeningUpdate(sender); });
    notices.addObserver(weak_from_this(), "skip_opening",
                        [self](const std::string&, void* sender) { self->skipOpening(sender); });
    return true;
}

void OpeningScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    // Text 0 starts to fade in after 0.5 s, before taps count at 0.8 s.
    startTimer(5.0f, 0.5f);
    addTouchEvent(0.8f);
}

// Scheduling a running timer again leaves it running as it is (its interval is always 5 s then).
void OpeningScene::startTimer(float interval, float delay) {
    if (isScheduled(kTimer)) return;
    OpeningScene* self = this;
    schedule([self](float dt) { self->openingUpdate(dt); }, kTimer, interval, eng::kRepeatForever, delay);
}

void OpeningScene::stopTimer() { unschedule(kTimer); }

void OpeningScene::openingUpdate(float) {
    int s = mOpeningStep;
    // When a tap shows text 5 the step becomes 6, yet the timer is started again 2.5 s later; its
    // ticks end here.
    if (mSkipping || s > kLastText) return;
    if (s == 0) {
        show(part("bg00"), false);
        show(part("bg01"), true);
    } else if (s == 2) {
        // Text 2 leads to the OK button, so neither a tap nor a tick may go on to text 3 before
        // the profile is saved.
        removeTouchEvent();
        stopTimer();
    } else if (s == kLastText) {
        removeTouchEvent();
        stopTimer();
        story::addFooterFire(*this);
    }
    if (auto t = text(s)) {
        t->setVisible(true);
        t->setOpacity(0);
        OpeningScene* self = this;
        // s is captured by value because a tap can move mOpeningStep during the fade. If text 0 is
        // tapped halfway, the step is already 1 when this runs; counting again would make it 2 and
        // pass over text 1.
        t->runAction(eng::sequence({eng::fadeIn(1.0f), eng::callFunc([self, s] {
            if (s == 2) self->fadeInButton("btnOk", 0.5f);
            if (s == kLastText) self->fadeInButton("btnStart", 0.5f);
            // A tap meanwhile has already counted this text.
            if (self->mSkipping) return;
            ++self->mOpeningStep;
            eng::log("progress:%d", self->mOpeningStep);
        })}));
    }
    setButtonHandlers();
}

void OpeningScene::skipOpening(void*) {
    // Set before the step is counted, so a fade ending within the next 2.5 s leaves the counter
    // alone. Where the timer resumes, the next text starts 2.5 + 0.1 = 2.6 s after the tap.
    mSkipping = true;
    stopTimer();
    skipUpdate();
    OpeningScene* self = this;
    runAction(eng::sequence({eng::delayTime(kSkipCalm), eng::callFunc([self] {
        self->mSkipping = false;
        // Before the third text the next tap shows it; after it the OK button is waited for.
        if (self->mOpeningStep != 2 && self->mOpeningStep != 3) self->startTimer(5.0f, 0.1f);
    })}));
}

// Does the work of openingUpdate() without the fade: the text is opaque at once and the step is
// counted here. skipOpening() has already stopped the timer.
void OpeningScene::skipUpdate() {
    int s = mOpeningStep;
    if (s == 0) {
        show(part("bg00"), false);
        show(part("bg01"), true);
    } else if (s == 2) {
        removeTouchEvent();
        fadeInButton("btnOk", 0.2f);
    } else if (s == kLastText) {
        removeTouchEvent();
        story::addFooterFire(*this);
        fadeInButton("btnStart", 0.2f);
    }
    if (auto t = text(s)) {
        t->setVisible(true);
        t->setOpacity(255);
    }
    ++mOpeningStep;
    eng::log("progress:%d", mOpeningStep);
    setButtonHandlers();
}

void OpeningScene::callOpeningUpdate(void*) {
    eng::log("opening: the profile is saved, timer %s", isScheduled(kTimer) ? "running" : "stopped");
    // Text 3 follows 0.1 s later and the next ones every 3 s, until a tap brings back the 5 s
    // interval.
    startTimer(3.0f, 0.1f);
    addTouchEvent(0.1f);
}


void OpeningScene::fadeInButton(const std::string& name, float seconds) {
    auto button = part(name);
    if (!button) return;
    button->setVisible(true);
    button->setOpacity(0);
    button->runAction(eng::fadeIn(seconds));
}

void OpeningScene::setButtonHandlers() {
    OpeningScene* self = this;
    if (auto ok = std::dynamic_pointer_cast<eng::Button>(part("btnOk")))
        ok->addClickEventListener([self](eng::Widget*) { self->onOkTapped(); });
    if (auto start = std::dynamic_pointer_cast<eng::Button>(part("btnStart")))
        start->addClickEventListener([self](eng::Widget*) { self->onStartTapped(); });
}

void OpeningScene::onOkTapped() {
    Sounds::playSE(20);
    createProfilePage(false);
    show(part("btnOk"), false);
    // Clears texts 0 to 2 before texts 3 to 5 appear.
    for (int i = 0; i <= 2; ++i) show(text(i), false);
}

void OpeningScene::onStartTapped() {
    Sounds::playSE(20);
    // Written only on this tap and flushed before the screen changes, so an opening left halfway
    // does not count as finished.
    state::set(*mStore, state::keys::showOpening, true);
    mStore->flush();
    GameManager::getInstance()->mPrevScreenType = kScreenOpening;
    changeScreen(kScreenTimeline, eng::Transition::fade(1.5f, eng::Color3B::white()), true);
}

eng::NodePtr OpeningScene::part(const std::string& name, eng::CodePlace where) const {
    return eng::requireNode(mStoryRoot, name, where);
}

eng::NodePtr OpeningScene::text(int n) const {
    char name[32];
    // Two digits, as the layout names them: text(2) looks up "spriteText02".
    std::snprintf(name, sizeof name, "spriteText%02d", n);
    return part(name);
}
