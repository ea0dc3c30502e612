#include "app/app_main.hpp"

#include "engine/audio_engine.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/store.hpp"
#include "frame/common.hpp"
#include "frame/platform.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"

using namespace state;

AppMain* AppMain::getInstance() {
    static AppMain instance;
    return &instance;
}

void AppMain::applicationDidFinishLaunching() {
    eng::Store& store = *Platform::get().store;
    // Per-run keys first, before anything reads them.
    set(store, keys::morvixLoaded, false);
    set(store, keys::didEnterBackground, false);
    set(store, keys::playBgmId, 0);  // so the first screen's music always starts
    store.flush();
    // The ad-configuration request starts here once the ads are in.
    if (get(store, keys::tutorialEnd)) {
        timerCalculation();  // the time the game was closed counts as time away
    } else {
        resetGauges();
    }
    GameManager::getInstance()->mScreenType = kScreenSplash;
    eng::Director::get().runWithScene(Common::createScreenScene(kScreenSplash));
}

// Until the tutorial is over, every start begins the timeline and the gauges anew.
void AppMain::resetGauges() {
    eng::Store& store = *Platform::get().store;
    set(store, keys::timeLineIndex, 0);
    for (int n = 1; n <= 7; ++n) {
        set(store, keys::followerFireGauge(n), startGauge(getSettings(), n));
        store.flush();
    }
}

void AppMain::applicationDidEnterBackground() {
    eng::Director::get().stopAnimation();
    if (auto* audio = Platform::get().audio) audio->pauseMusic();
    eng::Store& store = *Platform::get().store;
    set(store, keys::backgroundTime, int(eng::Clock::get().now()));
    set(store, keys::didEnterBackground, true);
    store.flush();
    setLocalNotification();
}

void AppMain::applicationWillEnterForeground() {
    eng::Director::get().startAnimation();
    if (auto* audio = Platform::get().audio) audio->resumeMusic();
    if (get(*Platform::get().store, keys::tutorialEnd)) timerCalculation();
}

void AppMain::loadMorvixCallBack(int status) { eng::log("morvix loaded: %d", status); }

// The answer waits and notices come with the conversation game.
void AppMain::localNotificationCancel() {}
void AppMain::setLocalNotification() {}
void AppMain::timerCalculation() {}
int AppMain::getDateHour(int) { return 0; }
bool AppMain::isWaitReply(int) { return false; }
int AppMain::getClassId(const std::string& code) { return state::getClassId(code); }
