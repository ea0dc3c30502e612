#include "bench/support/game_world.hpp"

#include "bench/support/story_under_test.hpp"
#include "engine/clock.hpp"
#include "engine/file_utils.hpp"
#include "engine/log.hpp"
#include "engine/notification_center.hpp"
#include "frame/game_manager.hpp"
#include "services/platform.hpp"

namespace bench {

namespace {
constexpr int64_t kNewYear = 1767225600;
}

GameWorld& GameWorld::get() {
    static GameWorld world;
    return world;
}

// The resource folders in the order the game searches them.
GameWorld::GameWorld() {
    // Made first so that it is gone last: the screens leave it as the world ends.
    eng::NotificationCenter::get();
    eng::setLogQuiet(true);
    eng::Clock::get().useSimulated(kNewYear);
    auto& files = eng::FileUtils::get();
    files.addSearchPath(TM_RES_ROOT);
    files.addSearchPath(TM_RES_ROOT "/res");
    files.addSearchPath(TM_ASSET_DIR);
    files.addSearchPath(TM_ASSET_DIR "/res");
    StoryUnderTest::use();
    eng::AppConfig config;
    config.headless = true;
    if (!mApp.init(config, &mError)) return;
    mStore = eng::Store::open(mDir.file("save.db"), &mError);
    if (!mStore) return;
    Platform::get() = Platform{mStore.get(), &mApp.audio(), &mHost};
    GameManager::getInstance()->reset();
}

GameWorld::~GameWorld() {
    eng::Director::destroy();
    Platform::get() = Platform{};
}

}  // namespace bench
