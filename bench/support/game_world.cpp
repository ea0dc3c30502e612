/*
 * Builds the one game instance on first use. Clock and search paths are set first, then the
 * application, the save and the runtime follow. A failing step returns early, so ok() must be
 * checked before store(), whose pointer may still be null.
 */
#include "bench/support/game_world.hpp"

#include "bench/support/story_under_test.hpp"
#include "engine/clock.hpp"
#include "engine/file_utils.hpp"
#include "engine/log.hpp"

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
    mRuntime.attach(Platform{mStore.get(), &mApp.audio(), &mHost});
}

// The director goes before any member, while store, application and host still exist.
GameWorld::~GameWorld() { eng::Director::destroy(); }

}  // namespace bench
