/*
 * Plays files through SDL_mixer and logs the calls as events, with or without a device. A play or
 * preload call resolves the name to a path, loads the data through a cache keyed by that path, and
 * changes the reported state only after this succeeds. With no device the start helpers report
 * success, so state and events advance as if sound were heard. A successful init opens the device,
 * and closeDevice undoes it, freeing the cached data while the mixer is still open.
 */
#include "engine/audio_engine.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/clock.hpp"
#include "engine/file_utils.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace {
// The most effects that can sound at once; a further one finds no free channel.
constexpr int kEffectChannels = 16;

#ifdef __EMSCRIPTEN__
// The page's audio (SDL's context) stands still or goes on; it goes on only once the player has
// touched the page (as browsers ask) and while the page is shown.
EM_JS(void, tm_audio_rest, (int rest), {
    const c = Module.SDL2 && Module.SDL2.audioContext;
    if (!c) return;
    if (rest && c.state === 'running') c.suspend();
    else if (!rest && c.state === 'suspended' && Module.tmHeard && document.visibilityState === 'visible') c.resume();
});
#endif

// Adding a half before the cut rounds to the nearest step of 0..MIX_MAX_VOLUME (128): 0.3 gives
// 38.4, then 38.9, cut to 38. Callers pass a clamped volume.
int mixVolume(float v) { return int(v * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

AudioEngine::~AudioEngine() { closeDevice(); }

// May be called again: an open device and its caches go first. After a false return mDeviceOpen is
// false and the other methods run silently.
bool AudioEngine::init(bool headless) {
    closeDevice();
    if (headless) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SDL_Log("audio: no audio subsystem (%s), playing silent", SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_Log("audio: cannot open the device (%s), playing silent", Mix_GetError());
        // Balances the SDL_InitSubSystem above, because closeDevice returns early while
        // mDeviceOpen is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);  // WAV needs no decoder; a missing one shows at load
    mDeviceOpen = true;
    Mix_AllocateChannels(kEffectChannels);
    // One owner slot per channel; 0 matches no effect, since ids start at 1.
    mChannelEffect.assign(kEffectChannels, 0);
    // Volumes set while no device was open were only stored, so they are applied here. The effect
    // volume must follow the channel allocation, as -1 reaches only channels that exist.
    Mix_VolumeMusic(mixVolume(mMusicVolume));
    Mix_Volume(-1, mixVolume(mEffectVolume));
    return true;
}

void AudioEngine::closeDevice() {
    if (!mDeviceOpen) return;
    // Playback halts before the data it reads is freed, and the data is freed before the mixer
    // closes.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [path, music] : mMusicCache) Mix_FreeMusic(music);
    for (auto& [path, chunk] : mChunkCache) Mix_FreeChunk(chunk);
    mMusicCache.clear();
    mChunkCache.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mDeviceOpen = false;
}

// Returns the stored event so that callers can fill in volume or effect. Use the reference at
// once: the next record may move the vector's elements.
AudioEvent& AudioEngine::record(const std::string& kind, const std::string& file, bool loop) {
    return mEvents.emplace_back(AudioEvent{Clock::get().frameTime(), kind, file, loop});
}

std::string AudioEngine::resolve(const std::string& file, const char* what) const {
    std::string path = FileUtils::get().fullPathFor(file);
    if (path.empty()) SDL_Log("audio: %s \"%s\" not found", what, file.c_str());
    return path;
}

// ---- loading ----

Mix_Music* AudioEngine::loadMusic(const std::string& path) {
    // A file is read once and its pointer stays valid until closeDevice. Failures are not cached,
    // so a later call tries the file again.
    if (auto it = mMusicCache.find(path); it != mMusicCache.end()) return it->second;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        SDL_Log("audio: cannot read music \"%s\" (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    mMusicCache[path] = music;
    return music;
}

// Cached as in loadMusic; several channels can play the same chunk at once.
Mix_Chunk* AudioEngine::loadChunk(const std::string& path) {
    if (auto it = mChunkCache.find(path); it != mChunkCache.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        SDL_Log("audio: cannot read effect \"%s\" (%s)", path.c_str(), Mix_GetError());
        return nullptr;
    }
    mChunkCache[path] = chunk;
    return chunk;
}

// ---- music ----

void AudioEngine::restWhileSilent() {
#ifdef __EMSCRIPTEN__
    // Mix_PlayingMusic also counts paused music, so a pause alone does not put the page's audio to
    // rest.
    if (mDeviceOpen && !Mix_PlayingMusic() && !Mix_Playing(-1)) tm_audio_rest(1);
#endif
}

void AudioEngine::wake() {
#ifdef __EMSCRIPTEN__
    tm_audio_rest(0);
#endif
}

bool AudioEngine::startMusic(const std::string& path, bool loop) {
    if (!mDeviceOpen) return true;
    wake();
    Mix_Music* music = loadMusic(path);
    if (!music) return false;
    // The count here is of plays: -1 repeats without end, 1 plays once.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        SDL_Log("audio: cannot play music \"%s\" (%s)", path.c_str(), Mix_GetError());
        return false;
    }
    return true;
}

void AudioEngine::playMusic(const std::string& file, bool loop) {
    std::string path = resolve(file, "music");
    if (path.empty() || !startMusic(path, loop)) {
        record("music-missing", file, loop);
        return;
    }
    // Set only after a successful start, so a failed call leaves the earlier name and pause flag
    // in place.
    mMusic = file;
    mMusicPaused = false;
    record("music", file, loop);
}

void AudioEngine::stopMusic() {
    if (mDeviceOpen) Mix_HaltMusic();
    mMusic.clear();
    mMusicPaused = false;
    record("music-stop");
}

void AudioEngine::pauseMusic() {
    if (mDeviceOpen) Mix_PauseMusic();
    // With no music started the flag stays false, though the call is still recorded, with an empty
    // file.
    if (!mMusic.empty()) mMusicPaused = true;
    record("music-pause", mMusic);
}

void AudioEngine::resumeMusic() {
    if (mDeviceOpen) {
        Mix_ResumeMusic();
        wake();
    }
    mMusicPaused = false;
    record("music-resume", mMusic);
}

bool AudioEngine::isMusicPlaying() const {
    // The pause flag must be checked here because the mixer reports paused music as playing.
    if (mMusic.empty() || mMusicPaused) return false;
    // Music that does not loop runs out on the device; silently it plays on.
    return !mDeviceOpen || Mix_PlayingMusic() != 0;
}

std::string AudioEngine::currentMusic() const { return mMusic; }

void AudioEngine::preloadMusic(const std::string& file) {
    std::string path = resolve(file, "music");
    // Without a device only the lookup is made; the data is not read.
    if (path.empty() || (mDeviceOpen && !loadMusic(path))) {
        record("music-missing", file);
        return;
    }
    record("preload-music", file);
}

// ---- effects ----

bool AudioEngine::startEffect(const std::string& path, bool loop, int id) {
    if (!mDeviceOpen) return true;
    wake();
    Mix_Chunk* chunk = loadChunk(path);
    if (!chunk) return false;
    // Unlike Mix_PlayMusic, this counts repeats after the first play, so 0 plays once. The leading
    // -1 asks for any free channel.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    // Every channel busy: the effect is dropped, as a device would, but the call still counts.
    if (channel < 0) SDL_Log("audio: no free channel for \"%s\"", path.c_str());
    else mChannelEffect[size_t(channel)] = id;
    return true;
}

int AudioEngine::playEffect(const std::string& file, bool loop) {
    std::string path = resolve(file, "effect");
    // The id is used up only on success: if the first effect is missing the call returns 0, and
    // the next good one still gets 1.
    int id = mNextEffectId;
    if (path.empty() || !startEffect(path, loop, id)) {
        record("effect-missing", file, loop);
        return 0;
    }
    ++mNextEffectId;
    record("effect", file, loop).effect = id;
    return id;
}

void AudioEngine::stopEffect(int id) {
    // Recorded before the checks, so stopping id 0 or a finished effect also leaves an event.
    record("effect-stop").effect = id;
    if (!mDeviceOpen || id <= 0) return;
    // A finished channel may have been reused; only the channel still owned by id is halted.
    for (size_t ch = 0; ch < mChannelEffect.size(); ++ch) {
        // A slot keeps its id after the effect ends, hence the Mix_Playing test.
        if (mChannelEffect[ch] == id && Mix_Playing(int(ch))) Mix_HaltChannel(int(ch));
    }
}

void AudioEngine::stopAllEffects() {
    if (mDeviceOpen) Mix_HaltChannel(-1);
    record("effects-stop");
}

void AudioEngine::preloadEffect(const std::string& file) {
    std::string path = resolve(file, "effect");
    if (path.empty() || (mDeviceOpen && !loadChunk(path))) {
        record("effect-missing", file);
        return;
    }
    record("preload-effect", file);
}

// ---- volume ----

void AudioEngine::setMusicVolume(float v) {
    // Clamping first keeps mixVolume within the mixer's range: 1.7 is stored and recorded as 1.
    // Without a device the value waits for init.
    mMusicVolume = std::clamp(v, 0.0f, 1.0f);
    if (mDeviceOpen) Mix_VolumeMusic(mixVolume(mMusicVolume));
    record("music-volume").volume = mMusicVolume;
}

void AudioEngine::setEffectVolume(float v) {
    mEffectVolume = std::clamp(v, 0.0f, 1.0f);
    // The -1 sets all channels, including those already sounding.
    if (mDeviceOpen) Mix_Volume(-1, mixVolume(mEffectVolume));
    record("effect-volume").volume = mEffectVolume;
}

}  // namespace eng
