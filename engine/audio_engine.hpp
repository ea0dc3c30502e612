// The music channel and the effect channel. Over SDL2_mixer when a device opens; otherwise silent.
// Either way every call is recorded, so tests and headless play can see what would be heard.
// A file that is missing or unreadable is logged, recorded as "-missing" and changes nothing.
// Main thread only.
#pragma once
#include <map>
#include <string>
#include <vector>

struct _Mix_Music;
struct Mix_Chunk;

namespace eng {

// One call on the audio engine. Kinds: "music", "music-stop", "music-pause", "music-resume",
// "music-missing", "effect", "effect-stop", "effects-stop", "effect-missing", "preload-music",
// "preload-effect", "music-volume", "effect-volume". "-missing" means nothing was played: the file
// was not found or could not be read.
struct AudioEvent {
    double time = 0;   // Clock frame time of the call
    std::string kind;
    std::string file;  // the name as the caller gave it; empty where no file is involved
    bool loop = false;
    float volume = 0;  // only for the "-volume" kinds
    int effect = 0;    // the effect id of "effect" and "effect-stop"
};

class AudioEngine {
public:
    AudioEngine() = default;
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    bool init(bool headless);  // opens the device unless headless; true when sound will be heard
    bool silent() const { return !mDeviceOpen; }  // nothing is heard: headless or no device

    void playMusic(const std::string& file, bool loop);  // replaces the music playing now
    void stopMusic();                                    // stops the music; its data stays loaded
    void pauseMusic();
    void resumeMusic();
    bool isMusicPlaying() const;       // started, not stopped, not paused (and not run out)
    std::string currentMusic() const;  // the music started last, paused or not; empty once stopped
    void preloadMusic(const std::string& file);

    int playEffect(const std::string& file, bool loop = false);  // effect id (from 1); 0 = nothing
    void stopEffect(int id);  // an id whose effect has ended is ignored
    void stopAllEffects();
    void preloadEffect(const std::string& file);

    void setMusicVolume(float v);   // 0..1, clamped
    void setEffectVolume(float v);  // 0..1, clamped, for every effect
    float musicVolume() const { return mMusicVolume; }
    float effectVolume() const { return mEffectVolume; }

    // In the browser a sound device that plays nothing still keeps the page's audio working every
    // few milliseconds: the window's loop calls this while it runs, and while nothing is heard
    // the page's audio stands still until the next sound. Elsewhere it does nothing.
    void restWhileSilent();

    const std::vector<AudioEvent>& events() const { return mEvents; }  // every call so far
    void clearEvents() { mEvents.clear(); }

private:
    AudioEvent& record(const std::string& kind, const std::string& file = {}, bool loop = false);
    std::string resolve(const std::string& file, const char* what) const;  // "" when missing
    _Mix_Music* loadMusic(const std::string& path);
    Mix_Chunk* loadChunk(const std::string& path);
    bool startMusic(const std::string& path, bool loop);
    bool startEffect(const std::string& path, bool loop, int id);
    void closeDevice();
    void wake();  // ends restWhileSilent's rest: a sound starts

    bool mDeviceOpen = false;
    std::string mMusic;
    bool mMusicPaused = false;
    float mMusicVolume = 1;
    float mEffectVolume = 1;
    int mNextEffectId = 1;
    std::vector<int> mChannelEffect;  // effect id last started on each mixer channel
    std::map<std::string, _Mix_Music*> mMusicCache;
    std::map<std::string, Mix_Chunk*> mChunkCache;
    std::vector<AudioEvent> mEvents;
};

}  // namespace eng
