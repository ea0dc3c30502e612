// Every screen type's scene factory. Screens not built yet are plain frames of the right type.
#include "app/scene_factory.hpp"

#include "app/loading_scene.hpp"
#include "app/splash_scene.hpp"
#include "frame/common.hpp"
#include "screens/tm_detail_scene.hpp"
#include "screens/tm_home_scene.hpp"
#include "screens/tm_mail_scene.hpp"
#include "screens/tm_my_page_scene.hpp"
#include "screens/tm_news_detail_scene.hpp"
#include "screens/tm_news_scene.hpp"
#include "screens/tm_reply_scene.hpp"
#include "screens/tm_talk_scene.hpp"
#include "screens/tm_time_line_scene.hpp"
#include "story/end_roll_scene.hpp"
#include "story/fire_ending_scene.hpp"
#include "story/opening_scene.hpp"
#include "story/true_ending_scene.hpp"

namespace app {

// Chooses the screen class by type; the frame reaches this through the pointer that GameRuntime
// hands to Common::setScreenFactory. For example, SplashScene passes kScreenLoading to
// changeScreen, and that type gives a LoadingScene here. Each call builds a new scene, so no
// screen object is kept here between visits.
eng::ScenePtr createScreenScene(int type) {
    switch (type) {
    case kScreenSplash: return Common::createScene<SplashScene>();
    case kScreenLoading: return Common::createScene<LoadingScene>();
    case kScreenOpening: return Common::createScene<OpeningScene>();
    case kScreenFireEnding: return Common::createScene<FireEndingScene>();
    case kScreenEndRoll: return Common::createScene<EndRollScene>();
    case kScreenTrueEnding: return Common::createScene<TrueEndingScene>();
    case kScreenTimeline: return Common::createScene<TmTimeLineScene>();
    case kScreenReply: return Common::createScene<TmReplyScene>();
    case kScreenTalk: return Common::createScene<TmTalkScene>();
    case kScreenHome: return Common::createScene<TmHomeScene>();
    case kScreenNews: return Common::createScene<TmNewsScene>();
    case kScreenNewsDetail: return Common::createScene<TmNewsDetailScene>();
    case kScreenMail: return Common::createScene<TmMailScene>();
    case kScreenMyPage: return Common::createScene<TmMyPageScene>();
    case kScreenDetail: return Common::createScene<TmDetailScene>();
    // The type is a plain int, so the compiler cannot point out a screen constant without a case:
    // it ends up here and shows as a bare Common frame, with no error. A new screen needs its
    // header included above and a case of its own.
    default: return Common::createScene<Common>();
    }
}

}  // namespace app
