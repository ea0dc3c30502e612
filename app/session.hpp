// One run of the game: options, the application, the save, the host and the script.
#pragma once
#include <memory>
#include <string>

#include "app/command_line.hpp"
#include "app/runtime.hpp"
#ifndef __EMSCRIPTEN__
#include "app/save_lock.hpp"
#endif
#include "engine/application.hpp"
#include "engine/store.hpp"
#include "host/recording_host.hpp"
#include "script/script_runner.hpp"

namespace app {

// Everything one run of the game holds, in one place for the whole run: the closures handed to
// the application, the host and the script runner point into it.
struct Session {
    GameRuntime runtime;  // first made, last gone: everything below runs on it
    Options options;
    std::string dataDir;
#ifndef __EMSCRIPTEN__
    std::unique_ptr<SaveLock> saveLock;  // held until the save below has closed
#endif
    eng::Application application;
    std::unique_ptr<eng::Store> store;
    std::unique_ptr<host::RecordingHost> host;
    std::unique_ptr<ScriptRunner> runner;
    // The platform says "background" once; a restart of a game already away says nothing more.
    bool inBackground = false;
    bool windowOpen = false;  // the application is up (it may open before the game, on a refused story)
};

}  // namespace app
