/*
 * Drives AudioEngine through music and effect calls and checks the list of events it records. Some
 * tests run headless and others ask SDL for a device, with the driver chosen through the
 * environment before init. One fixed call sequence, screenChange, is played in the different modes
 * and compared with a single expected list, so what is recorded must not depend on whether a
 * device is open. The fixture points the process-wide file search at the audio fixtures before
 * each test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio_engine.hpp"
#include "engine/clock.hpp"
#include "engine/file_utils.hpp"

using eng::AudioEngine;

namespace {

// Keeps only the kinds, in recorded order; file, loop flag, time and effect id are dropped, so
// runs that differ in those still compare equal.
std::vector<std::string> kinds(const AudioEngine& audio) {
    std::vector<std::string> out;
    for (const auto& e : audio.events()) out.push_back(e.kind);
    return out;
}

// Chooses SDL's audio driver for one test and puts the old choice back.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) mOld = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (mOld.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", mOld.c_str(), 1);
    }

private:
    // Empty stands for a variable that was not set, and the destructor then unsets it.
    std::string mOld;
};

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::get().clearSearchPaths();
        eng::FileUtils::get().addSearchPath(TM_FIXTURES "/audio");
    }
    void TearDown() override { eng::FileUtils::get().clearSearchPaths(); }

    // What the game does around a screen change; the same calls in both modes.
    static void screenChange(AudioEngine& audio) {
        audio.playMusic("beep.wav", true);
        audio.playMusic("tone.wav", true);
        audio.pauseMusic();
        audio.resumeMusic();
        audio.playEffect("beep.wav");
        // The missing file comes while tone.wav is playing and must leave it playing, so the
        // stopMusic after it still has music to stop.
        audio.playMusic("missing.ogg", true);
        audio.stopMusic();
    }
    const std::vector<std::string> kScreenChangeKinds{
        "music", "music", "music-pause", "music-resume", "effect", "music-missing", "music-stop"};
};

TEST_F(AudioEngineTest, HeadlessMusicSwitchesPausesAndStops) {
    AudioEngine audio;
    // The result of init says whether a device was opened, so false is the expected answer in
    // headless play and not a failure.
    EXPECT_FALSE(audio.init(true));
    EXPECT_TRUE(audio.silent());

    double t0 = eng::Clock::get().frameTime();
    audio.playMusic("beep.wav", true);
    // Event times follow the game clock, so advancing it by 1.5 puts the second event at exactly
    // t0 + 1.5 with no real waiting.
    eng::Clock::get().advance(1.5);
    audio.playMusic("tone.wav", false);
    EXPECT_EQ(audio.currentMusic(), "tone.wav");
    EXPECT_TRUE(audio.isMusicPlaying());

    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    // A pause keeps the track's name so that it can be resumed; only the stop further down empties
    // it.
    EXPECT_EQ(audio.currentMusic(), "tone.wav");
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());

    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "");

    ASSERT_EQ(kinds(audio), (std::vector<std::string>{"music", "music", "music-pause",
                                                      "music-resume", "music-stop"}));
    const auto& ev = audio.events();
    EXPECT_EQ(ev[0].file, "beep.wav");
    EXPECT_TRUE(ev[0].loop);
    EXPECT_DOUBLE_EQ(ev[0].time, t0);
    EXPECT_EQ(ev[1].file, "tone.wav");
    EXPECT_FALSE(ev[1].loop);
    EXPECT_DOUBLE_EQ(ev[1].time, t0 + 1.5);

    audio.clearEvents();
    EXPECT_TRUE(audio.events().empty());
}

TEST_F(AudioEngineTest, EffectIdsAreDistinctAndStopsNameThem) {
    AudioEngine audio;
    audio.init(true);
    int a = audio.playEffect("beep.wav");
    int b = audio.playEffect("beep.wav", true);
    // Ids lie above 0 because 0 is what playEffect returns when nothing was played.
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    audio.stopEffect(a);
    audio.stopAllEffects();

    ASSERT_EQ(kinds(audio),
              (std::vector<std::string>{"effect", "effect", "effect-stop", "effects-stop"}));
    const auto& ev = audio.events();
    EXPECT_EQ(ev[0].effect, a);
    EXPECT_TRUE(ev[1].loop);
    EXPECT_EQ(ev[1].effect, b);
    EXPECT_EQ(ev[2].effect, a);
}

TEST_F(AudioEngineTest, MissingFilesPlayNothingAndChangeNothing) {
    AudioEngine audio;
    audio.init(true);
    audio.playMusic("beep.wav", true);
    // Clears the recording only: beep.wav plays on, and the checks below rely on that.
    audio.clearEvents();

    audio.playMusic("missing.ogg", true);
    EXPECT_EQ(audio.playEffect("missing.wav"), 0);
    // Preloading a missing file records the same kind as trying to play it, while the one effect
    // that exists gives "preload-effect".
    audio.preloadMusic("missing.ogg");
    audio.preloadEffect("missing.wav");
    audio.preloadEffect("tone.wav");

    EXPECT_EQ(audio.currentMusic(), "beep.wav");
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(kinds(audio), (std::vector<std::string>{"music-missing", "effect-missing",
                                                      "music-missing", "effect-missing",
                                                      "preload-effect"}));
    EXPECT_EQ(audio.events()[0].file, "missing.ogg");
}

// Over a device (SDL's dummy driver) the recording is the same, and a file that cannot be
// decoded, which headless play cannot tell, plays nothing.
TEST_F(AudioEngineTest, DeviceRecordsLikeHeadlessAndRejectsUnreadableFiles) {
    // Declared before the engine, so the variable is set when init reads it and restored only
    // after the engine is destroyed.
    AudioDriver driver("dummy");
    AudioEngine audio;
    if (!audio.init(false)) GTEST_SKIP() << "no audio device, not even the dummy one";
    EXPECT_FALSE(audio.silent());

    screenChange(audio);
    EXPECT_EQ(kinds(audio), kScreenChangeKinds);
    AudioEngine headless;
    headless.init(true);
    screenChange(headless);
    EXPECT_EQ(kinds(headless), kScreenChangeKinds);

    audio.clearEvents();
    audio.playMusic("tone.wav", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.playMusic("broken.ogg", true);
    EXPECT_EQ(audio.playEffect("broken.ogg"), 0);
    EXPECT_EQ(audio.currentMusic(), "tone.wav");
    EXPECT_EQ(kinds(audio), (std::vector<std::string>{"music", "music-missing", "effect-missing"}));
}

TEST_F(AudioEngineTest, NoDeviceFallsBackToSilentRecording) {
    // With no driver of this name the device cannot open; init returns false and the engine goes
    // on recording silently.
    AudioDriver driver("no-such-driver");
    AudioEngine audio;
    EXPECT_FALSE(audio.init(false));
    EXPECT_TRUE(audio.silent());
    screenChange(audio);
    EXPECT_EQ(kinds(audio), kScreenChangeKinds);
}

}  // namespace
