// The shipped resources as the game finds them: every sprite sheet loads with all its pictures,
// the start screens' files are there, and the sound table names built Ogg files of the right length.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/file_utils.hpp"
#include "engine/layout_loader.hpp"
#include "engine/plist.hpp"
#include "engine/sprite.hpp"
#include "support/headless_video.hpp"

namespace {

// Checks the resources through the engine's own loaders, so a file counts as present only if the
// search paths lead to it and it can be read. Those paths and the picture caches are shared by the
// whole process: SetUp puts the source and built resource folders in place of the current paths,
// and TearDown restores the old ones and empties the caches. The tests read plists to learn which
// names to expect, then look each name up as a picture or sound.
class Assets : public tmtest::HeadlessVideoTest {
protected:
    void SetUp() override {
        tmtest::HeadlessVideoTest::SetUp();
        auto& files = eng::FileUtils::get();
        mSavedPaths = files.searchPaths();
        files.clearSearchPaths();
        // Each root is listed with its res folder, so a name is found both with the prefix, as in
        // "res/white.png", and without it.
        for (const char* dir : {TM_RES_ROOT, TM_RES_ROOT "/res", TM_ASSET_DIR, TM_ASSET_DIR "/res"})
            files.addSearchPath(dir);
        // A layout cached by an earlier test could have come from other search paths.
        eng::LayoutLoader::clearCache();
    }
    void TearDown() override {
        eng::FileUtils::get().clearSearchPaths();
        for (auto& p : mSavedPaths) eng::FileUtils::get().addSearchPath(p);
        // Drops the frames and pictures found through this test's paths, so that later tests load
        // their own.
        eng::SpriteFrameCache::get().clear();
        eng::TextureCache::get().clear();
    }
    std::vector<std::string> mSavedPaths;
};

// A shipped sound as SDL_mixer plays it: decoded whole (as an effect is), the seconds it lasts, and
// whether it also opens as music. Zero seconds when it does not decode.
struct Decoded {
    bool ogg = false;  // shipped compressed, as an Ogg stream
    double seconds = 0;
    double musicSeconds = 0;
};

Decoded decode(const std::string& path) {
    Decoded d;
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    d.ogg = in.read(magic, 4) && std::string(magic, 4) == "OggS";
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels)) return d;
    if (Mix_Chunk* chunk = Mix_LoadWAV(path.c_str())) {
        d.seconds = double(chunk->alen) / (SDL_AUDIO_BITSIZE(format) / 8) / channels / rate;
        Mix_FreeChunk(chunk);
    }
    if (Mix_Music* music = Mix_LoadMUS(path.c_str())) {
        d.musicSeconds = Mix_MusicDuration(music);
        Mix_FreeMusic(music);
    }
    return d;
}

}  // namespace

TEST_F(Assets, EverySheetLoadsWithEveryFramePicture) {
    for (const char* sheet : {"res/common.plist", "res/mypage.plist", "res/loading.plist", "res/home.plist",
                              "res/dialog.plist", "res/oped01.plist", "res/oped02.plist", "res/oped03.plist",
                              "res/icon.plist", "res/talk.plist"}) {
        SCOPED_TRACE(sheet);
        auto parsed = eng::readPlistFile(eng::FileUtils::get().fullPathFor(sheet));
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        const auto& frames = parsed.value["frames"].asMap();
        EXPECT_FALSE(frames.empty());
        EXPECT_TRUE(eng::SpriteFrameCache::get().addSpriteFramesWithFile(sheet));
        for (const auto& [name, frame] : frames) {
            auto f = eng::SpriteFrameCache::get().find(name);
            // A frame may be known by name and still lack its texture, so both are asked for; the
            // check is fatal because the next line reads the frame.
            ASSERT_TRUE(f && f->texture) << name << " has no picture";
            EXPECT_GT(f->rect.size.width, 0) << name;
            if (frame.has("file")) {
                // rfind from position 0 is a prefix test: the picture must resolve to a path
                // inside the built asset folder, and one found elsewhere fails.
                EXPECT_EQ(eng::FileUtils::get().fullPathFor(frame["file"].asString()).rfind(TM_ASSET_DIR, 0), 0u)
                    << name << " should be drawn by the build";
            }
        }
    }
}

TEST_F(Assets, StartScreensFindTheirPictures) {
    struct Case {
        const char* name;
        int width, height;
    };
    for (const Case& c : {Case{"splash_h1136.png", 640, 1136}, Case{"res/white.png", 16, 16}, Case{"line.jpg", 640, 2}}) {
        auto t = eng::TextureCache::get().load(c.name);
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t->width(), c.width) << c.name;
        EXPECT_EQ(t->height(), c.height) << c.name;
    }
}

TEST_F(Assets, LoadingAndArrowLayoutsBuild) {
    auto loading = eng::LayoutLoader::load("res/LoadingScene.csb");
    ASSERT_TRUE(loading) << eng::LayoutLoader::lastError();
    // The test adds no sheet itself, so this frame must have come in with the layout.
    EXPECT_TRUE(eng::SpriteFrameCache::get().find("loading_02.png"));

    auto arrow = eng::LayoutLoader::load("res/ArrowTutorial.csb");
    ASSERT_TRUE(arrow) << eng::LayoutLoader::lastError();
    auto timeline = eng::LayoutLoader::loadTimeline("res/ArrowTutorial.csb");
    ASSERT_TRUE(timeline);
    // Playing succeeds only if the timeline has an animation called "show".
    EXPECT_TRUE(timeline->play("show", true));
}

// Every sound the table names is shipped as Ogg Vorbis and decodes with the SDL_mixer the game
// links, as music and as an effect, to the length it was written for.
TEST_F(Assets, EveryShippedSoundDecodesFromItsCompressedForm) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    EXPECT_NE(Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG, 0) << "no Ogg decoder: " << Mix_GetError();
    auto table = eng::readPlistFile(eng::FileUtils::get().fullPathFor("sounds.plist"));
    ASSERT_TRUE(table.ok()) << table.error;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}) {
        SCOPED_TRACE(n);
        std::string file = table.value[std::to_string(n)].asString();
        ASSERT_FALSE(file.empty());
        std::string path = eng::FileUtils::get().fullPathFor(file);
        ASSERT_FALSE(path.empty()) << file << " was not built";
        Decoded d = decode(path);
        EXPECT_TRUE(d.ogg) << file << " is not shipped as Ogg";
        EXPECT_NEAR(d.musicSeconds, d.seconds, 0.05) << file;
        if (n < 20) {  // music loops of a few bars
            EXPECT_GE(d.seconds, 8) << file;
            EXPECT_LE(d.seconds, 16.1) << file;
        } else {
            EXPECT_GT(d.seconds, 0.05) << file;
            EXPECT_LT(d.seconds, 1) << file;
        }
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
