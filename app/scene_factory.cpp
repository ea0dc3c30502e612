// Every screen type's scene factory. Screens not built yet are plain frames of the right type.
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

eng::ScenePtr Common::createScreenScene(int type) {
    switch (type) {
    case kScreenSplash: return createScene<SplashScene>();
    case kScreenLoading: return createScene<LoadingScene>();
    case kScreenOpening: return createScene<OpeningScene>();
    case kScreenFireEnding: return createScene<FireEndingScene>();
    case kScreenEndRoll: return createScene<EndRollScene>();
    case kScreenTrueEnding: return createScene<TrueEndingScene>();
    case kScreenTimeline: return createScene<TmTimeLineScene>();
    case kScreenReply: return createScene<TmReplyScene>();
    case kScreenTalk: return createScene<TmTalkScene>();
    case kScreenHome: return createScene<TmHomeScene>();
    case kScreenNews: return createScene<TmNewsScene>();
    case kScreenNewsDetail: return createScene<TmNewsDetailScene>();
    case kScreenMail: return createScene<TmMailScene>();
    case kScreenMyPage: return createScene<TmMyPageScene>();
    case kScreenDetail: return createScene<TmDetailScene>();
    default: return createScene<Common>();
    }
}
