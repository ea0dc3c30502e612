// The handles the platform hands the game at start: the save store, the audio engine and the host
// activity. Set once by the app before the first screen is built; screens and services take them
// from here.
#pragma once

namespace eng {
class Store;
class AudioEngine;
}  // namespace eng
namespace host {
class Host;
}

struct Platform {
    eng::Store* store = nullptr;
    eng::AudioEngine* audio = nullptr;
    host::Host* host = nullptr;

    static Platform& get();
};
