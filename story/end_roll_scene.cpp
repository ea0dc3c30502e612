/*
 * Plays the credits layout once and acts when its "show" animation reaches its last frame. setup
 * fills in the cast and ties finishEndRoll to that frame; finishEndRoll then branches on the
 * stored showEndRoll flag. When the flag is set it changes to the screen in mEndingReturnType.
 * Otherwise it stores follower 7's arrival, unless that follower is already released, and closes
 * with a dialog.
 */
#include "story/end_roll_scene.hpp"

#include "engine/clock.hpp"
#include "engine/layout_loader.hpp"
#include "engine/node_path.hpp"
#include "engine/timeline.hpp"
#include "sound/sounds.hpp"
#include "story/ending_words.hpp"
#include "story/footer_fire.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

using namespace state;

namespace {

constexpr const char* kFile = "res/EndRollScene.csb";
constexpr int kLastFollower = 7;

}  // namespace

EndRollScene::~EndRollScene() = default;

bool EndRollScene::setup() {
    mStoryRoot = eng::requireLayout(kFile);
    if (!mStoryRoot) return false;
    positionFillDefference(mStoryRoot);
    story::fillEndRollCast(mStoryRoot, mSettings);
    // finishEndRoll is called from this timeline alone, so without it the roll is shown but
    // nothing here ends it.
    if (auto timeline = eng::LayoutLoader::loadTimeline(kFile)) {
        EndRollScene* self = this;
        timeline->setLastFrameCallFunc([self] { self->finishEndRoll(); });
        timeline->play("show", false);
        timeline->runOn(mStoryRoot);
    }
    story::addFooterFire(*this);
    addChild(mStoryRoot, 1);
    return true;
}

void EndRollScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }


void EndRollScene::finishEndRoll() {
    if (get(*mStore, keys::showEndRoll)) {
        changeScreen(GameManager::getInstance()->mEndingReturnType, eng::Transition::fade(0.5f), true);
        return;
    }
    // Already released some other way: the roll is not counted as seen, and ends with the message.
    if (!get(*mStore, keys::followerRelease(kLastFollower))) releaseLastFollower();
    Sounds::playSE(28);
    createNormalDialog(dialogText(mSettings, "end_roll_after"), 23);
}

// Follower 7's opening post in its thread, its first tmeet on the timeline, then its crowd.
void EndRollScene::releaseLastFollower() {
    auto& clock = eng::Clock::get();
    // With chara 7, class 2, branch 0 and index 0, the code's number part is "070200000"; the
    // timeline entry below differs only in its class, 7, giving "070700000".
    appendReplyLine(*mStore, kLastFollower, newTmeetCode(clock, kLastFollower, kClassThread, 0, 0));
    appendTimeLine(*mStore, newTmeetCode(clock, kLastFollower, kClassFirst, 0, 0));
    set(*mStore, keys::followerRelease(kLastFollower), true);
    mobFollowerRelease(kLastFollower);
    set(*mStore, keys::timelineBadge, true);
    set(*mStore, keys::showEndRoll, true);
    // The list appends do not flush by themselves, so the flush comes last, once the entries and
    // all the flags are written.
    mStore->flush();
}
