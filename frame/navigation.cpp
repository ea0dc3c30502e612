#include "engine/log.hpp"
#include "frame/common.hpp"

namespace {
Common::ScreenFactory screenFactory = nullptr;
}  // namespace

void Common::setScreenFactory(ScreenFactory factory) { screenFactory = factory; }

eng::ScenePtr Common::createScreenScene(int type) {
    if (screenFactory) return screenFactory(type);
    eng::log("no screen factory installed: screen %d is a plain frame", type);
    return createScene<Common>();
}

// Going to a screen type: record where the player was, build the new screen with its scene
// factory and replace the running one. The old screen is destroyed once the transition is over.
void Common::changeScreen(int type, eng::Transition transition, bool keepPrevious) {
    auto* gm = GameManager::getInstance();
    int from = gm->mScreenType;
    if (!keepPrevious) gm->mPrevScreenType = gm->mScreenType;
    gm->mScreenType = type;
    eng::log("screen %d -> %d", from, type);
    eng::Director::get().replaceScene(createScreenScene(type), transition);
}
