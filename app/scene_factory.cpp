// Every screen type's scene factory. Screens not built yet are plain frames of the right type.
#include "app/loading_scene.hpp"
#include "app/splash_scene.hpp"
#include "frame/common.hpp"

eng::ScenePtr Common::createScreenScene(int type) {
    switch (type) {
    case kScreenSplash: return createScene<SplashScene>();
    case kScreenLoading: return createScene<LoadingScene>();
    default: return createScene<Common>();
    }
}
