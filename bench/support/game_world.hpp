// The game as headless play runs it, without the start chain: the game's runtime, the headless
// application, the resource folders, the story under test, a save in a scratch folder, a
// recording host and the wall clock at 2026-01-01 09:00 (in the story's zone). One per benchmark program; screens are
// built on it the way navigation builds them.
#pragma once
#include <memory>
#include <string>

#include "app/runtime.hpp"
#include "bench/support/scratch_dir.hpp"
#include "engine/application.hpp"
#include "engine/director.hpp"
#include "engine/store.hpp"
#include "frame/common.hpp"
#include "host/recording_host.hpp"

namespace bench {

class GameWorld {
public:
    static GameWorld& get();

    bool ok() const { return mError.empty(); }
    const std::string& error() const { return mError; }
    eng::Store& store() { return *mStore; }

    // A screen of class T built as the scene factory builds it, now running on the director;
    // null when its setup failed.
    template <class T = Common>
    std::shared_ptr<T> show() {
        eng::ScenePtr scene = Common::createScene<T>();
        eng::Director::get().runWithScene(scene);
        for (const auto& child : scene->getChildren())
            if (auto screen = std::dynamic_pointer_cast<T>(child)) return screen;
        return nullptr;
    }

private:
    GameWorld();
    ~GameWorld();

    app::GameRuntime mRuntime;  // first made, last gone, as in the program
    ScratchDir mDir{"game"};
    eng::Application mApp;
    std::unique_ptr<eng::Store> mStore;
    host::RecordingHost mHost;
    std::string mError;
};

}  // namespace bench
