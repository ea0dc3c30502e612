/*
 * Runs one video at a time for one application id, on state held in a single Kit. initialize
 * stores the id and prepares a video; play uses it up and turns the house video's hooks into
 * delegate calls, then prepares the next once the video has failed or closed. Without initialize,
 * isPrepared stays false and play reports a failure.
 */
#include "services/video_kit.hpp"

#include <cctype>

#include "engine/log.hpp"
#include "services/house_video.hpp"

namespace Ads {

namespace {

struct Kit {
    std::string appId;  // empty: not initialised
    bool prepared = false;
    std::string delegateAppId;
    std::weak_ptr<VideoKitDelegate> delegate;
};

Kit& kit() {
    static Kit k;
    return k;
}

// The delegate of the id, if it is still there.
std::shared_ptr<VideoKitDelegate> delegateOf(const std::string& appId) {
    if (kit().delegateAppId != appId) return nullptr;
    return kit().delegate.lock();
}

// The next video is ready as soon as the house clip can be loaded.
void prepare(const std::string& appId) {
    kit().prepared = HouseVideo::isAvailable();
    if (!kit().prepared) {
        eng::log("video kit: no video to prepare");
        return;
    }
    if (auto d = delegateOf(appId)) d->prepareSuccess(appId);
}

void failed(const std::string& appId) {
    if (auto d = delegateOf(appId)) d->failedPlaying(appId);
}

}  // namespace

bool VideoKit::isValidAppId(const std::string& appId) {
    if (appId.size() != 24) return false;
    for (char c : appId)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

void VideoKit::initialize(const std::string& appId) {
    if (!isValidAppId(appId)) {
        eng::log("video kit: the application id is not 24 hexadecimal characters; no videos");
        return;
    }
    kit().appId = appId;
    prepare(appId);
}

void VideoKit::setDelegate(const std::string& appId, std::weak_ptr<VideoKitDelegate> delegate) {
    kit().delegateAppId = appId;
    kit().delegate = std::move(delegate);
}

bool VideoKit::isPrepared(const std::string& appId) {
    // The empty test keeps an empty id from matching the empty appId of an uninitialised kit.
    return !appId.empty() && kit().appId == appId && kit().prepared && !HouseVideo::isPlaying();
}

void VideoKit::play(const std::string& appId) {
    if (!isPrepared(appId)) {
        failed(appId);
        return;
    }
    // Cleared before the start, so a second play fails until prepare has run again.
    kit().prepared = false;
    HouseVideo::Hooks hooks;
    // The hooks look the delegate up when they are called, so one set for this id during the video
    // hears the rest of it.
    hooks.started = [appId] {
        if (auto d = delegateOf(appId)) d->startPlaying(appId, kNetworkName);
    };
    hooks.finished = [appId] {
        if (auto d = delegateOf(appId)) d->finishedPlaying(appId);
    };
    hooks.failed = [appId] {
        failed(appId);
        prepare(appId);
    };
    hooks.closed = [appId] {
        // adClose goes first, so the delegate hears the close before a prepareSuccess for the next
        // video.
        if (auto d = delegateOf(appId)) d->adClose(appId);
        prepare(appId);
    };
    if (!HouseVideo::play(std::move(hooks))) {
        failed(appId);
        prepare(appId);
    }
}

void VideoKit::reset() { kit() = Kit{}; }

}  // namespace Ads
