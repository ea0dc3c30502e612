/*
 * Sets up the game's global state when a runtime is made and takes it down when it goes. The
 * destructor undoes the constructor's steps in reverse, so each hook installed here is cleared
 * again.
 */
#include "app/runtime.hpp"

#include "app/scene_factory.hpp"
#include "app/startup_notice.hpp"
#include "engine/layout_loader.hpp"
#include "frame/common.hpp"
#include "frame/game_manager.hpp"
#include "services/ad_manager.hpp"
#include "services/house_video.hpp"
#include "services/morvix.hpp"
#include "services/video_kit.hpp"
#include "sound/sounds.hpp"
#include "state/story_data.hpp"
#include "state/game_texts.hpp"

namespace app {

namespace {

void forgetAds() {
    Morvix::reset();
    Ads::VideoKit::reset();
    Ads::AdManager::reset();
}

}  // namespace

GameRuntime::GameRuntime() {
    GameManager::getInstance()->reset();
    Common::setScreenFactory(&createScreenScene);
    forgetAds();
    eng::LayoutLoader::setTextLookup([](const std::string& key) { return state::gameText(key); });
    HouseVideo::setCloseSound([] { Sounds::playSE(22); });  // the player closes like a dialog
}

// Replaces the whole struct, so a handle left out of a second call is not kept from the first.
void GameRuntime::attach(const Platform& handles) { Platform::get() = handles; }

// The body runs before mEngine is destroyed, so the engine is still there while notices leave
// their scene.
GameRuntime::~GameRuntime() {
    Platform::get() = Platform{};
    HouseVideo::setCloseSound(nullptr);
    eng::LayoutLoader::setTextLookup(nullptr);
    StartupNotice::clearAll();  // a message of this run is no message of the next
    state::forgetTakenStory();  // nor is its story
    forgetAds();
    Common::setScreenFactory(nullptr);
    GameManager::getInstance()->reset();
}

}  // namespace app
