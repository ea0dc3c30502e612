/*
 * Runs two things side by side over one layout: the "show" timeline, which plays a sound at its
 * frame events and ends the scene at its last frame, and a repeating schedule that raises three
 * counters. setup picks the layout by mFollowerId, fills the card and starts both. The counters
 * never decide the length: leave runs from the timeline, stops them and changes the screen.
 */
#include "story/fire_ending_scene.hpp"

#include <cstdio>
#include <string>

#include "engine/clock.hpp"
#include "engine/layout_loader.hpp"
#include "engine/node_path.hpp"
#include "engine/timeline.hpp"
#include "sound/sounds.hpp"
#include "story/ending_words.hpp"

namespace {

// The key that ties the schedule in setup to the unschedule in leave; both must use the same one.
constexpr const char* kCounter = "countUp";

eng::LabelPtr labelAt(const eng::NodePtr& root, const std::string& path,
                      eng::CodePlace where = {}) {
    // Null when the node is not a label; showCount then skips it, and the count still grows.
    return std::dynamic_pointer_cast<eng::Label>(eng::requireNode(root, path, where));
}

// The remainder is 0 to 9, so the result is 1 to 10: a remainder of 7 gives 8.
int oneToTen() { return int(eng::Clock::get().random() % 10u) + 1; }

void showCount(const eng::LabelPtr& label, int count) {
    if (label) label->setString(std::to_string(count));
}

}  // namespace

FireEndingScene::~FireEndingScene() = default;

bool FireEndingScene::setup() {
    char file[64];
    // Follower 3 gives "res/FireEnding03.csb"; the layout and its timeline are both loaded by this
    // name.
    std::snprintf(file, sizeof file, "res/FireEnding%02d.csb", GameManager::getInstance()->mFollowerId);
    mStoryRoot = eng::requireLayout(file);
    if (!mStoryRoot) return false;
    positionFillDefference(mStoryRoot);
    story::fillFireEndingCard(mStoryRoot, mSettings, GameManager::getInstance()->mFollowerId);
    if (auto timeline = eng::LayoutLoader::loadTimeline(file)) {
        FireEndingScene* self = this;
        timeline->setFrameEventCallFunc([](const std::string&, const std::string&) { Sounds::playSE(28); });
        timeline->setLastFrameCallFunc([self] { self->leave(); });
        timeline->play("show", false);
        timeline->runOn(mStoryRoot);
    }
    mRtLabel = labelAt(mStoryRoot, "labelRt");
    mFavLabel = labelAt(mStoryRoot, "labelFav");
    mBatchLabel = labelAt(mStoryRoot, "spriteBatch/labelBatch");
    FireEndingScene* self = this;
    // A step every 0.05 s is about 20 a second, and at 5.5 a step on average each counter gains
    // roughly 110 a second.
    schedule([self](float dt) { self->countUp(dt); }, kCounter, 0.05f, eng::kRepeatForever, 0.1f);
    addChild(mStoryRoot, 1);
    return true;
}

void FireEndingScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }

void FireEndingScene::countUp(float) {
    mRtCount += oneToTen();
    mFavCount += oneToTen();
    mBatchCount += oneToTen();
    showCount(mRtLabel, mRtCount);
    showCount(mFavLabel, mFavCount);
    showCount(mBatchLabel, mBatchCount);
}

// Back to the home page, the mail or the thread the ending was started from.
void FireEndingScene::leave() {
    // Stopped before the screen change, so the numbers stand still during the 1.5 s fade.
    unschedule(kCounter);
    changeScreen(GameManager::getInstance()->mEndingReturnType, eng::Transition::fade(1.5f), true);
}
