#include "app/app_main.hpp"

#include <optional>

#include "engine/audio_engine.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/packs.hpp"
#include "engine/store.hpp"
#include "frame/common.hpp"
#include "frame/game_manager.hpp"
#include "logic/reply_waits.hpp"
#include "services/ad_manager.hpp"
#include "services/common_native.hpp"
#include "services/local_notification.hpp"
#include "services/morvix.hpp"
#include "services/platform.hpp"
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
    Morvix::loadMorvix(loadMorvixCallBack);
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
    store.sync();  // a device may end a game in the background without a word: all of it on disk now
    setLocalNotification();
}

void AppMain::applicationWillEnterForeground() {
    eng::Director::get().startAnimation();
    if (auto* audio = Platform::get().audio) audio->resumeMusic();
    if (get(*Platform::get().store, keys::tutorialEnd)) timerCalculation();
}

namespace {
std::optional<int> gWaitingMorvix;  // the outcome of an ad configuration not applied yet
}

// The ad configuration has arrived (whatever its outcome): the game's settings that wait for it.
// They prepare the house video, whose files come with the start's: in the browser, where those
// arrive behind the first screens, the settings wait for them (the loading screen applies them).
void AppMain::loadMorvixCallBack(int status) {
    if (!eng::packs::startReady()) {
        gWaitingMorvix = status;
        return;
    }
    gWaitingMorvix.reset();
    eng::log("morvix loaded: %d (is_ios_release %d)", status, int(Morvix::isIosRelease));
    GameManager* gm = GameManager::getInstance();
    gm->mApiLevel = CommonNative::getApiLevel();
    gm->mLabelMode = 1;  // labels in the bitmap fonts
    eng::Store& store = *Platform::get().store;
    set(store, keys::statusFlag, 2);
    Ads::AdManager::hideBanner();     // none is ever shown
    Ads::AdManager::initVideoKit();   // the kit's first video is prepared
    set(store, keys::morvixLoaded, true);
    store.flush();
}

void AppMain::applyWaitingMorvix() {
    if (gWaitingMorvix) loadMorvixCallBack(*gWaitingMorvix);
}

// ---- Answer waits and their notices while the game is away

void AppMain::localNotificationCancel() {
    for (int f = 1; f <= logic::kStoryFollowers; ++f) LocalNotification::cancel(f);
}

// One notice per waiting follower, for the second before its answer is due. None less than a
// second ahead, and none at the player's night (in the zone the story pins, if it does).
void AppMain::setLocalNotification() {
    eng::Store& store = *Platform::get().store;
    eng::Value settings = getSettings();
    if (!get(store, keys::tutorialEnd) || !get(store, keys::noticeOn)) return;
    for (int f = 1; f <= logic::kStoryFollowers; ++f) {
        if (!isWaitReply(f)) continue;
        int seconds = get(store, keys::replyTime(f)) - 1;
        if (seconds <= 0) continue;
        int hour = getDateHour(seconds);
        if (!logic::isNoticeHour(hour)) continue;
        LocalNotification::show(logic::noticeText(settings, f), seconds, f);
        eng::log("%d秒後に%sから通知", seconds, followerAccountId(settings, f).c_str());
    }
}

// The waits go on while the game is away or closed: the time since "background_time" is taken
// off each, and the first tick afterwards delivers any that ran out.
void AppMain::timerCalculation() {
    eng::Store& store = *Platform::get().store;
    set(store, keys::willEnterForeground, true);
    int elapsed = int(eng::Clock::get().now()) - get(store, keys::backgroundTime);
    eng::log("経過時間:%d", elapsed);
    if (elapsed > 0 && get(store, keys::tutorialEnd)) logic::settleReplyWaits(store, elapsed);
    store.flush();
    localNotificationCancel();
}

int AppMain::getDateHour(int seconds) {
    int64_t moment = eng::Clock::get().now() + seconds;
    return logic::noticeHourAt(moment, logic::noticeZoneAt(getSettings(), moment));
}

bool AppMain::isWaitReply(int follower) { return logic::isWaitReply(*Platform::get().store, follower); }
int AppMain::getClassId(const std::string& code) { return state::getClassId(code); }
