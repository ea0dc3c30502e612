/*
 * Lays a video player over the running scene and reports its progress through hooks. The
 * timeline's last frame ends the clip, while a scheduled step only counts down the seconds on
 * show. Two flags order the ending: mOver says the clip was watched, mDone that the player is
 * finished with, and close() needs the first before it sets the second. The scene owns the player;
 * sPlaying merely watches it.
 */
#include "services/house_video.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/director.hpp"
#include "engine/label.hpp"
#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/timeline.hpp"
#include "engine/ui_button.hpp"
#include "services/shown_screen.hpp"
#include "state/node_tags.hpp"

namespace {

std::weak_ptr<HouseVideo> sPlaying;  // the player on screen, if any
std::function<void()> sCloseSound;   // the screens' close-button sound

}  // namespace

void HouseVideo::setCloseSound(std::function<void()> sound) { sCloseSound = std::move(sound); }

bool HouseVideo::isAvailable() {
    static bool loaded = false;  // once it has loaded, the file is kept by the loader
    // Only a success is remembered; after a failed load the next call tries again.
    if (!loaded) loaded = eng::LayoutLoader::load(kFile) != nullptr;
    return loaded;
}

bool HouseVideo::isPlaying() {
    auto player = sPlaying.lock();
    // A player that has left its scene but is still held somewhere does not count.
    return player && player->getParent() != nullptr;
}

bool HouseVideo::play(Hooks hooks) {
    if (!eng::Director::exists() || isPlaying()) return false;
    auto scene = eng::Director::get().getRunningScene();
    if (!scene) return false;
    auto player = std::make_shared<HouseVideo>();
    player->mHooks = std::move(hooks);
    // The player is not in the scene yet, so a failure here leaves nothing to undo and calls no
    // hook.
    if (!player->build()) return false;
    scene->addChild(player, zorder::kHouseVideo, "HouseVideo");
    sPlaying = player;

    // The player owns the timeline that stores this callback; a shared pointer in it would keep
    // the player alive for good.
    std::weak_ptr<HouseVideo> weak = player;
    player->mTimeline->setLastFrameCallFunc([weak] {
        if (auto p = weak.lock()) p->clipOver();
    });
    // The front child is the layout, the first node build() adds.
    player->mTimeline->runOn(player->getChildren().front());
    player->mTimeline->play("movie", false);
    player->schedule([weak](float dt) {
        if (auto p = weak.lock()) p->step(dt);
    }, "houseVideoClock");
    eng::log("house video: playing (%.0f s)", double(kLength));
    if (player->mHooks.started) player->mHooks.started();
    return true;
}

// The layout hangs from the top of the window, like every layout of the game.
bool HouseVideo::build() {
    auto layout = eng::requireLayout(kFile);
    mTimeline = eng::LayoutLoader::loadTimeline(kFile);
    if (!layout || !mTimeline || !mTimeline->hasAnimation("movie")) {
        eng::log("house video: %s cannot be played", kFile);
        return false;
    }
    eng::Size window = eng::Director::get().getVisibleSize();
    setContentSize(window);
    layout->setAnchorPoint({0, 1});
    // With the anchor at its top left corner, the layout meets the window's top whatever the
    // window's height.
    layout->setPosition(0, window.height);
    addChild(layout);
    mCount = std::dynamic_pointer_cast<eng::Label>(eng::requireNode(layout, "labelCount"));
    mCountRing = eng::requireNode(layout, "spriteCount");
    mReward = eng::requireNode(layout, "labelReward");
    auto closeButton = eng::requireButton(layout, "btnClose");
    // The close button is the one required node, as the player is closed through it; the count,
    // ring and reward are tested before each use.
    if (!closeButton) return false;
    closeButton->setVisible(false);
    HouseVideo* self = this;  // the button lives inside the player
    closeButton->addClickEventListener([self](eng::Widget*) {
        if (sCloseSound) sCloseSound();
        self->close();
    });
    mCloseButton = closeButton;
    return true;
}

float HouseVideo::secondsLeft() const { return mOver ? 0.f : std::max(0.f, kLength - mPlayed); }

void HouseVideo::step(float dt) {
    if (mOver) return;
    mPlayed += dt;
    // Rounds up, so 14.5 seconds left show as 15. The small subtraction keeps a float remainder
    // such as 14.00001 from showing 15 instead of 14, and the floor of 1 holds until clipOver()
    // takes the count away.
    int shown = std::max(1, int(std::ceil(secondsLeft() - 1e-4f)));
    if (mCount) mCount->setString(std::to_string(shown));
}

// Watched to the end: the seconds give way to the close button.
void HouseVideo::clipOver() {
    if (mOver || mDone) return;
    mOver = true;
    // mPlayed stops here; from now on secondsLeft() gives 0 because of mOver, whatever was
    // counted.
    unschedule("houseVideoClock");
    if (mCountRing) mCountRing->setVisible(false);
    if (mReward) mReward->setVisible(true);
    if (mCloseButton) mCloseButton->setVisible(true);
    eng::log("house video: watched to the end");
    if (mHooks.finished) mHooks.finished();
}

void HouseVideo::close() {
    if (mDone || !mOver) return;
    // Set before the removal, so that an onExit() it brings about returns early and does not
    // report a failure.
    mDone = true;
    auto self = std::static_pointer_cast<HouseVideo>(shared_from_this());  // alive past its removal
    // Taken out of the player first, so `closed` runs from a local copy once the node has left the
    // scene.
    Hooks hooks = std::move(mHooks);
    mHooks = {};
    removeFromParent(true);
    eng::log("house video: closed");
    if (hooks.closed) hooks.closed();
}

void HouseVideo::onExit() {
    eng::Node::onExit();
    // close() has already reported; only a removal from outside gets past this.
    if (mDone) return;
    mDone = true;
    Hooks hooks = std::move(mHooks);
    mHooks = {};
    if (mOver) return;  // watched, only never closed: no reward, nothing left to resume
    eng::log("house video: taken off before its end");
    if (hooks.failed) hooks.failed();
}

host::RecordingHost::VideoSource HouseVideo::hostSource() {
    host::RecordingHost::VideoSource source;
    source.ready = [] { return isAvailable() && !isPlaying(); };
    source.play = [](std::function<void()> closed) {
        // Remembered when the clip is asked for, so the screen that was paused is the one resumed,
        // even if another shows by then; if it is gone, nothing happens.
        std::weak_ptr<ShownScreen> screen = ShownScreen::current();
        auto resume = [screen] {
            if (auto s = screen.lock()) s->resumeAfterVideo();
        };
        Hooks hooks;
        hooks.started = [screen] {
            if (auto s = screen.lock()) s->pauseForVideo();
        };
        // The screen resumes when the clip ends, not when the player is closed. `finished` and
        // `failed` exclude each other, since onExit() skips `failed` once mOver is set, so it
        // resumes once at most.
        hooks.finished = resume;
        hooks.failed = resume;
        hooks.closed = std::move(closed);
        if (!play(std::move(hooks))) eng::log("house video: nothing to play");
    };
    return source;
}
