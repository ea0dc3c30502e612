// The shipped resources as the game finds them: every sprite sheet loads with all its pictures,
// the start screens' files are there, and the sound table names built WAV files of the right kind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

// The fields of a 16-bit mono PCM WAVE file, or a zero rate when it is not one.
struct Wav {
    int rate = 0;
    double seconds = 0;
};

Wav readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[44] = {};
    // A file that is missing or shorter than the 44 header bytes ends here with a zero rate.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {};
    // WAVE numbers are little-endian. The top byte is widened to unsigned before the shift, as 128
    // or more shifted by 24 would not fit a signed int.
    auto u32 = [&](int at) { return uint32_t(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | uint32_t(h[at + 3]) << 24); };
    auto u16 = [&](int at) { return unsigned(h[at] | h[at + 1] << 8); };
    if (std::string(reinterpret_cast<char*>(h), 4) != "RIFF" || std::string(reinterpret_cast<char*>(h) + 8, 4) != "WAVE")
        return {};
    // Format 1 is PCM, followed by the channel count and the bits per sample. The fixed offsets
    // hold for the plain layout, with the data chunk straight after a 16-byte format chunk.
    if (u16(20) != 1 || u16(22) != 1 || u16(34) != 16) return {};
    // Two bytes make one mono sample, so 441000 data bytes at a rate of 22050 last 441000 / 2 /
    // 22050 = 10 seconds.
    return {int(u32(24)), double(u32(40)) / 2 / u32(24)};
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

TEST_F(Assets, SoundTableNamesBuiltMusicAndEffects) {
    auto table = eng::readPlistFile(eng::FileUtils::get().fullPathFor("sounds.plist"));
    ASSERT_TRUE(table.ok()) << table.error;
    // The table's numbers leave a gap from 10 to 19: those below it are music, those from 20 on
    // are effects.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}) {
        SCOPED_TRACE(n);
        std::string file = table.value[std::to_string(n)].asString();
        ASSERT_FALSE(file.empty());
        std::string path = eng::FileUtils::get().fullPathFor(file);
        ASSERT_FALSE(path.empty()) << file << " was not built";
        Wav w = readWav(path);
        // This also checks the format, since readWav gives rate 0 for anything but 16-bit mono
        // PCM.
        EXPECT_EQ(w.rate, 22050) << file;
        if (n < 20) {  // music loops of a few bars
            EXPECT_GE(w.seconds, 8) << file;
            EXPECT_LE(w.seconds, 16.1) << file;
        } else {
            EXPECT_GT(w.seconds, 0.05) << file;
            EXPECT_LT(w.seconds, 1) << file;
        }
    }
}
