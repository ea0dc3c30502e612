// Bar progress displays: which part of the picture a percentage shows, by midpoint and change
// rate, and that exactly that part is drawn.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/director.hpp"
#include "engine/texture.hpp"
#include "engine/ui_progress_bar.hpp"
#include "support/headless_video.hpp"

using namespace eng;

TEST(UiProgressBar, PercentageShowsThePartGrowingFromTheMidpointAlongTheRate) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percent;
        Rect expected;  // in a bar of 200 x 50
    };
    const Case cases[] = {
        {"from the left", {0, 0.5f}, {1, 0}, 25, {0, 0, 50, 50}},
        {"from the right", {1, 0.5f}, {1, 0}, 25, {150, 0, 50, 50}},
        {"from the bottom (the fire gauge)", {0, 0}, {0, 1}, 40, {0, 0, 200, 20}},
        {"from the top", {0, 1}, {0, 1}, 40, {0, 30, 200, 20}},
        {"both ways from the centre", {0.5f, 0.5f}, {1, 1}, 50, {50, 12.5f, 100, 25}},
        {"empty", {0, 0}, {1, 0}, 0, {0, 0, 0, 50}},
        {"more than full", {0, 0}, {1, 0}, 150, {0, 0, 200, 50}},
        {"less than empty", {0, 0}, {0, 1}, -5, {0, 0, 200, 0}},
    };
    auto sprite = Sprite::create();
    sprite->setContentSize({200, 50});
    auto bar = ProgressBar::create(sprite);
    EXPECT_EQ(bar->getContentSize(), Size(200, 50));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        Rect r = bar->visibleRect();
        EXPECT_FLOAT_EQ(r.minX(), c.expected.minX());
        EXPECT_FLOAT_EQ(r.minY(), c.expected.minY());
        EXPECT_FLOAT_EQ(r.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(r.size.height, c.expected.size.height);
    }
}

namespace {
class UiProgressBarDrawing : public tmtest::HeadlessVideoTest {
protected:
    void SetUp() override {
        HeadlessVideoTest::SetUp();
        Director::get().setRenderer(&video().renderer());
    }
    void TearDown() override { Director::destroy(); }
};
}  // namespace

// The loading bar: full width, growing upwards. A picture red at the top half and blue at the
// bottom half shows, at 30 %, only the bottom 30 % of itself: blue, in place.
TEST_F(UiProgressBarDrawing, DrawsTheShownPartOfThePictureInPlace) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect top{0, 0, 100, 50}, bottom{0, 50, 100, 50};
    SDL_FillRect(s, &top, 0xFFFF0000);
    SDL_FillRect(s, &bottom, 0xFF0000FF);
    auto sprite = Sprite::create();
    sprite->setTexture(Texture::fromSurface(s));
    SDL_FreeSurface(s);

    auto bar = ProgressBar::create(sprite);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({0, 1});
    bar->setPercentage(30);
    bar->setAnchorPoint({0, 0});
    auto root = Node::create();
    root->addChild(bar);
    auto px = video().draw(*root);
    auto at = [&](int x, int y) { return px[(1136 - 1 - y) * 640 + x]; };  // design coordinates
    EXPECT_EQ(at(50, 5), 0xFF0000FFu);
    EXPECT_EQ(at(50, 25), 0xFF0000FFu);
    EXPECT_EQ(at(50, 35), 0xFFFFFFFFu);  // above the shown part: the white clear colour
    EXPECT_EQ(at(50, 80), 0xFFFFFFFFu);

    bar->setPercentage(100);
    px = video().draw(*root);
    EXPECT_EQ(at(50, 80), 0xFFFF0000u);
}
