// The asset generator's overlay sheets (res/art/**/NAME.text.txt): words set in the game's font
// and pictures rasterised into their box over the SVG, and a broken sheet failing the build with
// its file and line.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_game.hpp"

namespace {

namespace fs = std::filesystem;

using ToolRun = tmtest::Played;
using tmtest::runCommand;

// A box of picture: how many of its pixels are mostly of the colour, and how many show anything.
struct Ink {
    int colour = 0, any = 0;
};

class AssetGen : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "tm-assets-XXXXXX").string();
        mDir = mkdtemp(tmpl.data());
        fs::create_directories(mDir / "res/art");
        fs::create_directories(mDir / "res/sound");
        write("res/sound/tracks.txt", "");
        write("res/font.fnt", "family=Noto Sans CJK TC\nweight=regular\n");
        fs::create_directories(mDir / "res/texts");
        write("res/texts/zh-Hant.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                         "<key>art.title</key><string>口口</string></dict></plist>");
        write("res/art/square.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                    "<rect width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>");
    }
    void TearDown() override { fs::remove_all(mDir); }

    void write(const std::string& rel, const std::string& text) { std::ofstream(mDir / rel, std::ios::binary) << text; }
    // A transparent picture of w × h with the overlay sheet beside it.
    void picture(const std::string& name, int w, int h, const std::string& sheet) {
        write("res/art/" + name + ".svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
                                              "\" height=\"" + std::to_string(h) + "\"></svg>");
        write("res/art/" + name + ".text.txt", sheet);
    }
    ToolRun build() {
        fs::path tool = fs::path(TM_TMITTER).parent_path() / "asset_gen";
        return runCommand(tool.string() + " " + (mDir / "res").string() + " " + (mDir / "out").string());
    }
    SDL_Surface* load(const std::string& name) {
        SDL_Surface* raw = IMG_Load((mDir / "out/res" / (name + ".png")).c_str());
        if (!raw) return nullptr;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        return s;
    }
    static Ink ink(SDL_Surface* s, SDL_Rect box, SDL_Color c) {
        Ink k;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x) {
                auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                if (p[3] < 128) continue;
                k.any++;
                if (std::abs(p[0] - c.r) < 40 && std::abs(p[1] - c.g) < 40 && std::abs(p[2] - c.b) < 40) k.colour++;
            }
        return k;
    }
    fs::path mDir;
};

}  // namespace

TEST_F(AssetGen, WordsAreSetWhereTheSheetPutsThem) {
    picture("plate", 200, 60, "text=口\nsize=40\ncolor=#ff0000\nx=150\ny=30\nalign=center\n");
    ToolRun r = build();
    ASSERT_EQ(r.status, 0) << r.output;
    SDL_Surface* s = load("plate");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 200);
    EXPECT_GT(ink(s, {125, 5, 50, 50}, {255, 0, 0, 255}).colour, 200);  // around (150, 30)
    EXPECT_EQ(ink(s, {0, 0, 120, 60}, {255, 0, 0, 255}).any, 0);        // and nowhere else
    SDL_FreeSurface(s);
}

TEST_F(AssetGen, TableWordsWrapAndTrimmedPicturesKeepWhatTheyShow) {
    // The game's "口口" broken onto two lines by a narrow wrap, beside a picture of the art folder.
    picture("title", 400, 100, "trim=horizontal\npicture=square.svg\nx=100\ny=10\nwidth=40\nheight=40\n"
                               "texts=art.title\nsize=30\ncolor=#00aa00\nx=150\ny=50\nwrap=40\nline_height=40\n");
    ToolRun r = build();
    ASSERT_EQ(r.status, 0) << r.output;
    SDL_Surface* s = load("title");
    ASSERT_TRUE(s);
    EXPECT_LE(s->w, 90);  // from the square's left edge to the words' right edge, not 400
    EXPECT_EQ(ink(s, {0, 10, 40, 40}, {0, 0, 255, 255}).colour, 40 * 40);  // the square, at its box's size
    EXPECT_EQ(ink(s, {0, 0, 40, 10}, {0, 0, 255, 255}).any, 0);
    EXPECT_GT(ink(s, {50, 15, 40, 30}, {0, 170, 0, 255}).colour, 100);  // first line above the middle
    EXPECT_GT(ink(s, {50, 55, 40, 30}, {0, 170, 0, 255}).colour, 100);  // second line below it
    SDL_FreeSurface(s);
}

TEST_F(AssetGen, BrokenSheetsFailWithFileAndLine) {
    struct Case {
        const char* sheet;
        const char* message;
    };
    const Case cases[] = {
        {"x=3\n", "a.text.txt: line 1: x= comes before any text=, texts= or picture="},
        {"text=A\nsize=zero\n", "a.text.txt: line 2: \"zero\" is not a number above 0"},
        {"text=A\nalign=middle\n", "a.text.txt: line 2: \"middle\" is not one of left center right"},
        {"text=A\ncolor=blue\n", "a.text.txt: line 2: \"blue\" is not a colour like #2aa9e0"},
        {"# words\n\ntexts=art.none\n", "a.text.txt: line 3: the game's texts have no \"art.none\""},
        {"picture=none.svg\n", "a.text.txt: line 1: no picture none.svg in the art folder"},
        {"picture=square.svg\nsize=3\n", "a.text.txt: line 2: a picture takes x, y, width, height and opacity, not size"},
        {"text=\xF0\x9F\x98\x80\n", "a.text.txt: line 1: the font has no letter U+1F600"},
        {"text=A\nshadow=1\n", "a.text.txt: line 2: unknown key \"shadow\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        picture("a", 50, 50, c.sheet);
        ToolRun r = build();
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST_F(AssetGen, ASheetWithoutItsPictureIsAnError) {
    write("res/art/lost.text.txt", "text=A\n");
    ToolRun r = build();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("lost.text.txt: no picture lost.svg beside it"), std::string::npos) << r.output;
}
