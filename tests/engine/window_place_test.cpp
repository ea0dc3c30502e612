// The game's window (SDL's offscreen driver, one display) opens where and as large as the player
// left it, never smaller than readable, and whatever the file of its place holds.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/application.hpp"
#include "engine/file_utils.hpp"

namespace {

struct Shown {
    int x, y, w, h;
};

// The fixture gives a test its own temporary folder. SetUp() creates neither the "data" folder nor
// window.txt, so a test that skips writePlace() starts as a first run does.
class WindowPlace : public testing::Test {
protected:
    void SetUp() override {
        // SDL picks its drivers when it is initialised, so these must be set before open() calls
        // init(). The 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);
        std::string tmpl = (std::filesystem::temp_directory_path() / "tm-window-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs a writable string. The path
        // copies the result before tmpl goes out of scope.
        dir = mkdtemp(tmpl.data());
        config.placeFile = (dir / "data" / "window.txt").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void writePlace(const std::string& text) {
        std::filesystem::create_directories(dir / "data");
        std::ofstream(config.placeFile) << text;
    }
    Shown shown() {
        Shown s{};
        SDL_GetWindowPosition(app->window(), &s.x, &s.y);
        SDL_GetWindowSize(app->window(), &s.w, &s.h);
        return s;
    }
    SDL_Rect display() {
        SDL_Rect r{};
        SDL_GetDisplayUsableBounds(0, &r);
        return r;
    }
    void open() {  // a run of the game
        // make_unique builds the new application before the assignment destroys an old one, so
        // tests call app.reset() before opening again.
        app = std::make_unique<eng::Application>();
        std::string error;
        // A failed ASSERT here leaves open(), not the test that called it.
        ASSERT_TRUE(app->init(config, &error)) << error;
    }

    std::filesystem::path dir;
    eng::AppConfig config;
    std::unique_ptr<eng::Application> app;
};

}  // namespace

TEST_F(WindowPlace, OpensAsLeftFittedToTheDisplayAndReadable) {
    constexpr int kMiddle = -1;  // in the middle of the display
    const struct {
        const char* what;
        const char* file;  // null: no file
        int w, h;          // 0: the display's
        int x, y;
    } rows[] = {
        {"no file yet", nullptr, 384, 681, kMiddle, kMiddle},
        {"as left", "100 50 400 700\n", 400, 700, 100, 50},
        {"too small to read", "100 50 150 150", 320, 568, 100, 50},
        {"larger than the display", "100 50 9000 9000", 0, 0, kMiddle, kMiddle},
        {"half off the display's left edge", "-150 50 400 700", 400, 700, 0, 50},
        {"off every display", "100000 -90000 400 700", 400, 700, kMiddle, kMiddle},
        {"not numbers", "wide tall", 384, 681, kMiddle, kMiddle},
        {"too few numbers", "100 50 400", 384, 681, kMiddle, kMiddle},
        {"more than a place", "100 50 400 700 1", 384, 681, kMiddle, kMiddle},
        {"a negative size", "100 50 -400 700", 384, 681, kMiddle, kMiddle},
        {"empty", "", 384, 681, kMiddle, kMiddle},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this, a row would start with the folder of the row before, and "no file yet"
        // would not hold.
        std::filesystem::remove_all(dir / "data");
        if (row.file) writePlace(row.file);
        open();
        SDL_Rect d = display();
        Shown s = shown();
        EXPECT_EQ(s.w, row.w ? row.w : d.w);
        EXPECT_EQ(s.h, row.h ? row.h : d.h);
        // The middle is counted from the window's real size: 384 wide gives d.x + (d.w - 384) / 2,
        // and a window cut down to the display's width gives d.x itself.
        EXPECT_EQ(s.x, row.x == kMiddle ? d.x + (d.w - s.w) / 2 : row.x);
        EXPECT_EQ(s.y, row.y == kMiddle ? d.y + (d.h - s.h) / 2 : row.y);
        app.reset();
    }
}

TEST_F(WindowPlace, TheNextRunOpensWhereThePlayerLeftIt) {
    open();
    SDL_SetWindowSize(app->window(), 420, 700);
    SDL_SetWindowPosition(app->window(), 30, 40);
    app.reset();
    // The file holds x, y, width and height in that order, ending with a newline.
    EXPECT_EQ(eng::FileUtils::readFile(config.placeFile), "30 40 420 700\n");

    open();
    Shown again = shown();
    EXPECT_EQ(again.x, 30);
    EXPECT_EQ(again.y, 40);
    EXPECT_EQ(again.w, 420);
    EXPECT_EQ(again.h, 700);
    SDL_SetWindowSize(app->window(), 150, 150);  // the player drags it small
    // The running window keeps the same 320 by 568 minimum that the first test expects for a
    // stored 150 by 150.
    EXPECT_EQ(shown().w, 320);
    EXPECT_EQ(shown().h, 568);
    app.reset();
}

TEST_F(WindowPlace, HeadlessPlayNeitherReadsNorWritesThePlace) {
    writePlace("100 50 400 700");
    // This must be set before open(), which hands config to init().
    config.headless = true;
    open();
    // A width of 640 instead of the stored 400 shows that the file was not used.
    EXPECT_EQ(shown().w, 640);
    app.reset();
    // The stored text has no newline at its end, so even saving the same four numbers in the usual
    // form would show up here.
    EXPECT_EQ(eng::FileUtils::readFile(config.placeFile), "100 50 400 700");
}
