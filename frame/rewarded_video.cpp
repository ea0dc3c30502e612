// The rewarded video that takes a reply back, as the screen shows it: the offer in the header, the
// offer dialog, the watch step, the end of the video and the kit's delegate calls; the rules are
// services/rewarded_video.hpp. Members of Common, so any screen with a header can make the offer;
// the flags live on the screen, so a video started on one screen is rewarded only if that screen
// is still showing when the video ends.
#include <memory>
#include <string>

#include "engine/action.hpp"
#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/notification_center.hpp"
#include "engine/timeline.hpp"
#include "engine/ui_button.hpp"
#include "frame/common.hpp"
#include "services/ad_manager.hpp"
#include "services/google_analytics.hpp"
#include "services/rewarded_video.hpp"
#include "services/video_kit.hpp"
#include "sound/sounds.hpp"
#include "state/node_tags.hpp"
#include "state/story_data.hpp"

namespace {

constexpr const char* kMovieShow = "movie_show";
constexpr const char* kAdCategory = "広告";

}  // namespace

void Common::registerForVideo() {
    Common* self = this;  // never called once the screen has gone (the owner is weak)
    eng::NotificationCenter::get().addObserver(weak_from_this(), kMovieShow, [self](const std::string&, void* data) {
        self->callbackMovieFinished(data);
    });
    if (Ads::AdManager::videoNetwork() != Ads::AdManager::kVideoKit) return;
    std::shared_ptr<Ads::VideoKitDelegate> delegate = std::static_pointer_cast<Common>(shared_from_this());
    Ads::VideoKit::setDelegate(Ads::AdManager::applicationId(), delegate);
}

// ---- the offer

void Common::showHeaderMovie() {
    if (!Ads::AdManager::canShowVideo()) return;
    ext::GoogleAnalytics::trackEvent(kAdCategory, Ads::offerAction(mVideoAfterBlock), "送り直す？");
    auto header = getChildByTag(tags::kHeader);
    auto button = eng::requireButton(header, "btnMovie");
    if (!button) return;
    auto timeline = eng::LayoutLoader::loadTimeline("res/Header.csb");
    if (timeline) {
        timeline->runOn(header);
        timeline->play("movie", false);
    }
    button->setEnabled(true);
    std::weak_ptr<eng::Button> weak = button;
    std::weak_ptr<eng::Timeline> coming = timeline;
    Common* self = this;  // the button lives inside the screen
    button->addClickEventListener([self, weak, coming](eng::Widget*) {
        Sounds::playSE(20);
        if (auto t = coming.lock()) t->stop();  // a tap while it still comes down: it goes up from there
        if (auto b = weak.lock()) {
            b->setEnabled(false);
            b->setPositionY(b->getPositionY() + 100);
        }
        self->createMovie2Dialog();
    });
    Sounds::playSE(28);
}

// The offer dialog plays "show" (a short countdown) and then starts the video by itself; its
// buttons start it at once or close the offer. Whichever comes first decides, once.
void Common::createMovie2Dialog() {
    const char* action = Ads::offerAction(mVideoAfterBlock);
    ext::GoogleAnalytics::trackEvent(kAdCategory, action, "ダイアログ表示");
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogMovie2.csb", &panel);
    if (!dialog) return;
    auto timeline = eng::LayoutLoader::loadTimeline("res/DialogMovie2.csb");
    std::weak_ptr<eng::Node> weakDialog = dialog;
    std::weak_ptr<eng::Timeline> weakTimeline = timeline;
    auto decided = std::make_shared<bool>(false);
    Common* self = this;  // the dialog lives inside the screen
    // Ends the dialog: its animation stops where it is, so its end can no longer start a video.
    auto end = [self, weakDialog, weakTimeline, decided](bool watch) {
        if (*decided) return;
        *decided = true;
        if (watch) self->watchMovie();
        if (auto t = weakTimeline.lock()) t->stop();
        auto d = weakDialog.lock();
        if (!d) return;
        d->stopAllActions();
        self->hideDialog(d);
    };
    if (auto watchNow = eng::requireButton(panel, "btnMovie")) {
        watchNow->addClickEventListener([end](eng::Widget*) {
            Sounds::playSE(20);
            end(true);
        });
    }
    if (auto close = eng::requireButton(panel, "btnClose")) {
        close->addClickEventListener([end, action](eng::Widget*) {
            Sounds::playSE(22);
            ext::GoogleAnalytics::trackEvent(kAdCategory, action, "閉じた");
            end(false);
        });
    }
    addChild(dialog, zorder::kDialog, tags::kDialog);
    if (!timeline) return;
    timeline->setFrameEventCallFunc([](const std::string&, const std::string&) { Sounds::playSE(28); });
    timeline->setLastFrameCallFunc([end] { end(true); });
    timeline->runOn(dialog);
    timeline->play("show", false);
}

void Common::watchMovie() {
    Ads::WatchStart start = Ads::startWatch(*mStore);
    if (!start.playable) {
        createNormalDialog(state::dialogText(mSettings, "not_movie"), 23);
        return;
    }
    mVideoRetryPending = true;
    mVideoHandled = false;
    mSavedBgmId = start.savedBgm;
    Sounds::stopBgm();
    Ads::AdManager::showVideo();
    ext::GoogleAnalytics::trackEvent(kAdCategory, Ads::offerAction(mVideoAfterBlock), "視聴した");
}

// ---- the end of a video

void Common::callbackMovieFinished(void*) {
    eng::log("movie callBack");
    Ads::VideoEnd end = Ads::endOfVideo(mVideoHandled, mVideoRetryPending);
    if (end == Ads::VideoEnd::Again) return;
    setBgm();
    if (end == Ads::VideoEnd::Rewarded) retryFollowerReply(GameManager::getInstance()->mFollowerId);
}

void Common::movieAdsCallBack() {
    eng::log("android movie callback");
    eng::NotificationCenter::get().post(kMovieShow);
}

void Common::createMovieRetryDialog() {
    eng::log("resend dialog");
    createClosingDialog("res/DialogMovieRetry.csb");
}

// ---- the game under a playing video

// The video is drawn and timed by the engine's own frames, so those go on; what stands still is
// the screen's once-per-second tick, which alone moves the feed and the answer countdowns.
void Common::pauseForVideo() {
    if (mVideoPaused) return;
    mVideoPaused = true;
    unschedule("secCountDown");
}

// The same tick as at construction, its first step a second from now.
void Common::resumeAfterVideo() {
    if (!mVideoPaused) return;
    mVideoPaused = false;
    Common* self = this;
    schedule([self](float dt) { self->secCountDown(dt); }, "secCountDown", 1.0f, eng::kRepeatForever, 1.0f);
}

// ---- the rewarded-video kit's delegate

void Common::prepareSuccess(const std::string&) { eng::log("video kit: a video is ready"); }

void Common::startPlaying(const std::string&, const std::string& network) {
    eng::log("video kit: playing (%s)", network.c_str());
    pauseForVideo();
}

void Common::finishedPlaying(const std::string&) { resumeAfterVideo(); }

void Common::failedPlaying(const std::string&) {
    eng::log("video kit: the video could not be played");
    resumeAfterVideo();
}

// The kit closes its player first; the end of the video is handled a moment later.
void Common::adClose(const std::string&) {
    Common* self = this;
    runAction(eng::sequence({eng::delayTime(0.3f), eng::callFunc([self] { self->movieAdsCallBack(); })}));
}
