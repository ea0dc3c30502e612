/*
 * Shows one picture, pinned to the top left corner, then fades through white to the loading
 * screen.
 */
#include "app/splash_scene.hpp"

#include "engine/sprite.hpp"

bool SplashScene::setup() {
    auto picture = eng::Sprite::create("splash_h1136.png");
    picture->setAnchorPoint({0, 1});
    picture->setPosition(0, eng::Director::get().getVisibleSize().height);
    addChild(picture, 1, "splash");
    return true;
}

void SplashScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    SplashScene* self = this;
    // Scheduled only once the enter transition is over, so the transition takes nothing from the
    // 2.5 seconds.
    scheduleOnce([self](float dt) { self->replaceLoadScene(dt); }, 2.5f, "replaceLoadScene");
}

void SplashScene::replaceLoadScene(float) {
    GameManager::getInstance()->mPrevScreenType = kScreenSplash;
    changeScreen(kScreenLoading, eng::Transition::fade(1.0f, eng::Color3B::white()), true);
}
