#include "app/loading_scene.hpp"

#include <algorithm>

#include "app/app_main.hpp"
#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/packs.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_progress_bar.hpp"
#include "state/keys.hpp"

bool LoadingScene::setup() {
    auto layout = eng::requireLayout("res/LoadingScene.csb");
    // An empty node stands in for a missing layout, so the bar below still has a parent.
    if (!layout) layout = eng::Node::create();
    positionFillDefference(layout);
    addChild(layout, 1, "LoadingScene");
    mLoadingBar = eng::ProgressBar::create(eng::Sprite::createWithSpriteFrameName("loading_02.png"));
    mLoadingBar->setName("loading_bar");
    mLoadingBar->setMidpoint({0, 0});
    mLoadingBar->setBarChangeRate({0, 1});  // full width, growing upwards from the bottom
    mLoadingBar->setPercentage(0);
    mLoadingBar->setAnchorPoint({0.5f, 0.5f});
    mLoadingBar->setPosition(getContentSize().width * 0.5f, 650);
    layout->addChild(mLoadingBar, 5);
    return true;
}

void LoadingScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    LoadingScene* self = this;
    schedule([self](float dt) { self->updateLoadingBar(dt); }, "updateLoadingBar", 0.01f, eng::kRepeatForever, 0.1f);
}

void LoadingScene::onExit() {
    // The timer's callback holds a bare pointer to this scene, so it must not outlast it; the name
    // has to match the one given to schedule.
    unschedule("updateLoadingBar");
    Common::onExit();
}

// 200 steps of 0.5, never ahead of the game's files (the browser's page streams them behind the
// first screens; on the desktop they are all there); the screen changes once, when the bar is
// full and they have all arrived, however often the step still runs.
void LoadingScene::updateLoadingBar(float) {
    float arrived = eng::packs::startReady() ? 100 : std::min(99.5f, 100 * eng::packs::startProgress());
    float now = mLoadingBar->getPercentage();
    if (now < 100) {
        mLoadingBar->setPercentage(std::max(now, std::min(arrived, now + 0.5f)));
        return;
    }
    unschedule("updateLoadingBar");
    preloadSpriteCache();             // the sheets that came behind the first frame
    AppMain::applyWaitingMorvix();    // and what waited for them
    auto* gm = GameManager::getInstance();
    if (gm->mPrevScreenType != kScreenSplash) return;
    gm->mPrevScreenType = kScreenLoading;
    bool openingSeen = state::get(*mStore, state::keys::showOpening);
    changeScreen(openingSeen ? kScreenTimeline : kScreenOpening, eng::Transition::fade(1.5f, eng::Color3B::black()), true);
}
