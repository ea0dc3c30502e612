// The English edition's words as a player sees them, played from the shipped English story: the
// talk list's previews fill their row and end after a word, and no line of a post reaches the
// screen's right edge.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/run_game.hpp"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own for the shots, gone with the test.
struct ShotFolder {
    fs::path dir;
    ShotFolder() {
        std::string tmpl = (fs::temp_directory_path() / "tm-english-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    ~ShotFolder() { fs::remove_all(dir); }
};

// The dark columns (all three channels under 100) of the screen rows [top, bottom), screen rows
// counted from the top: the text ink there, as the first and last column, or {-1, -1}.
std::pair<int, int> textInk(const fs::path& png, int top, int bottom, int left, int right) {
    SDL_Surface* raw = IMG_Load(png.c_str());
    if (!raw) return {-2, -2};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    std::pair<int, int> ink{-1, -1};
    for (int y = top; y < std::min(bottom, s->h); ++y)
        for (int x = left; x < std::min(right, s->w); ++x) {
            auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            if (p[0] >= 100 || p[1] >= 100 || p[2] >= 100) continue;
            ink.first = ink.first < 0 ? x : std::min(ink.first, x);
            ink.second = std::max(ink.second, x);
        }
    SDL_FreeSurface(s);
    return ink;
}

}  // namespace

// Right after follower 2 flames, each follower's row holds the start of their newest line: as much
// of its first line as the row takes, ended after a word (it was cut at twenty letters, inside one).
TEST(EnglishText, TalkListPreviewsFillTheRowAndEndAfterAWord) {
    ShotFolder shots;
    auto r = tmtest::playScript("expect-screen 9\n"
                                "expect-words Hit it... right. Actually, I've been waiting...\n"
                                "expect-words Thanks for the follow! I'm Jen Cheng,...\n"
                                "expect-words Roast them all back!! Okay!!...\n"
                                "shot " + (shots.dir / "talk.png").string() + "\n",
                                "--lang en --at flaming2");
    ASSERT_EQ(r.status, 0) << r.output;
    // The first row's preview (screen rows 188-206, left of the marks) runs past three quarters
    // of the room, and stops before the marks at 575.
    auto [first, last] = textInk(shots.dir / "talk.png", 188, 206, 110, 575);
    EXPECT_NEAR(first, 121, 3);
    EXPECT_GT(last, 480);
    EXPECT_LT(last, 560);
}

// A long line of a post ends a margin short of the screen's edge, its last letter whole: on Jen
// Cheng's home page "founder of" ended at the edge.
TEST(EnglishText, PostLinesEndShortOfTheScreensEdge) {
    ShotFolder shots;
    auto r = tmtest::playScript("tap-icon chara=4\nwait 0.6\nexpect-screen 8\n"
                                "expect-words This week's lesson: true winners don't skip sleep.\n"
                                "shot " + (shots.dir / "home.png").string() + "\n",
                                "--lang en --at flaming1");
    ASSERT_EQ(r.status, 0) << r.output;
    // The posts, under the page's head.
    auto [first, last] = textInk(shots.dir / "home.png", 470, 1020, 0, 640);
    EXPECT_GE(first, 0);
    EXPECT_GT(last, 580) << "long lines are there";
    EXPECT_LT(last, 630) << "and stop short of the edge";
}
