// Every screen type's scene factory. Screens not built yet are plain frames of the right type.
#include "app/loading_scene.hpp"
#include "app/splash_scene.hpp"
#include "frame/common.hpp"
#include "screens/tm_reply_scene.hpp"
#include "screens/tm_talk_scene.hpp"
#include "screens/tm_time_line_scene.hpp"

eng::ScenePtr Common::createScreenScene(int type) {
    switch (type) {
    case kScreenSplash: return createScene<SplashScene>();
    case kScreenLoading: return createScene<LoadingScene>();
    case kScreenTimeline: return createScene<TmTimeLineScene>();
    case kScreenReply: return createScene<TmReplyScene>();
    case kScreenTalk: return createScene<TmTalkScene>();
    default: return createScene<Common>();
    }
}
