// Who gets a touch among overlapping widgets: the topmost drawn first, a swallowing one stops the
// rest, a panel blocks what lies under it, a disabled or hidden widget gets nothing; and what a
// button hears over one touch.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/texture.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_layout.hpp"
#include "support/headless_video.hpp"

using namespace eng;
using Phase = Widget::TouchEventType;

namespace {

class UiTouch : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::get().runWithScene(scene);
    }
    void TearDown() override { Director::destroy(); }

    // A widget of the given size with its bottom left corner at `at`, recording its Began as name.
    template <class W>
    std::shared_ptr<W> add(const std::string& name, Vec2 at, Size size) {
        // The bottom left anchor makes position and size give the touch area directly: (100, 100)
        // with size (200, 200) covers (100, 100)-(300, 300).
        auto w = std::make_shared<W>();
        w->setAnchorPoint({0, 0});
        w->setPosition(at);
        w->setContentSize(size);
        w->setTouchEnabled(true);
        // The name is captured by value because the listener runs long after this call has
        // returned. Recording Began alone gives one entry per widget reached, so `began` lists who
        // got the touch, in the order they heard it.
        w->addTouchEventListener([this, name](Widget*, Phase p) {
            if (p == Phase::Began) began.push_back(name);
        });
        // All widgets join the same parent without a z order, so the order of add() calls is the
        // drawing order: a later one lies on top.
        scene->addChild(w);
        return w;
    }

    // Ending the touch at once leaves none in progress for the next case.
    void tap(Vec2 p) {
        auto& t = Director::get().touches();
        t.began(p);
        t.ended(p);
    }

    ScenePtr scene;
    std::vector<std::string> began;
};

}  // namespace

TEST_F(UiTouch, TopmostWidgetWinsAndSwallowingOrBlockingPanelsStopTheRest) {
    struct Case {
        const char* what;
        bool topSwallows, topEnabled, topVisible;
        Vec2 point;
        std::vector<std::string> expected;
    };
    // Drawn bottom to top: "under" (a button covered by the panel), "panel", "low", "top".
    // "low" spans (100,100)-(300,300), "top" (200,200)-(400,400), the panel (0,0)-(500,500).
    const Case cases[] = {
        {"overlap: the top button only", true, true, true, {250, 250}, {"top"}},
        {"overlap, top lets it through", false, true, true, {250, 250}, {"top", "low"}},
        {"overlap, top disabled", true, false, true, {250, 250}, {"low"}},
        {"overlap, top hidden", true, true, false, {250, 250}, {"low"}},
        {"top alone", true, true, true, {350, 350}, {"top"}},
        {"panel over the covered button", true, true, true, {450, 50}, {"panel"}},
        {"outside everything but the covered button", true, true, true, {550, 50}, {"under"}},
        {"nothing there", true, true, true, {600, 900}, {}},
    };
    // These four calls must stay in this order, since it decides what covers what. "under" spans
    // (400, 0)-(600, 100) and the panel ends at x 500, so (450, 50) meets the panel first while
    // (550, 50) reaches only the button.
    add<Button>("under", {400, 0}, {200, 100});
    add<Layout>("panel", {0, 0}, {500, 500});
    add<Button>("low", {100, 100}, {200, 200});
    auto top = add<Button>("top", {200, 200}, {200, 200});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One widget serves every row, so all three flags are set each time; otherwise the row
        // that disables "top" would spoil the ones after it.
        top->setSwallowTouches(c.topSwallows);
        top->setEnabled(c.topEnabled);
        top->setVisible(c.topVisible);
        began.clear();
        tap(c.point);
        EXPECT_EQ(began, c.expected);
    }
}

TEST_F(UiTouch, ButtonIsPressedWhileTheFingerIsOnItAndClicksOnlyWhenReleasedInside) {
    struct Case {
        const char* what;
        std::vector<Vec2> moves;
        Button::State stateAfterMoves;
        std::vector<Phase> phases;
        int clicks;
    };
    // The button covers (0, 0)-(100, 100), so (300, 300) is off it. Leaving it changes the look at
    // once but still reports Moved; Canceled comes only with the release. Where the finger is let
    // go decides the outcome, which is why sliding off and back still clicks.
    const Case cases[] = {
        {"tap", {}, Button::State::Pressed, {Phase::Began, Phase::Ended}, 1},
        {"wobble inside", {{60, 60}, {70, 55}}, Button::State::Pressed,
         {Phase::Began, Phase::Moved, Phase::Moved, Phase::Ended}, 1},
        {"slide off", {{60, 60}, {300, 300}}, Button::State::Normal,
         {Phase::Began, Phase::Moved, Phase::Moved, Phase::Canceled}, 0},
        {"slide off and back", {{300, 300}, {50, 50}}, Button::State::Pressed,
         {Phase::Began, Phase::Moved, Phase::Moved, Phase::Ended}, 1},
    };
    auto b = add<Button>("b", {0, 0}, {100, 100});
    std::vector<Phase> phases;
    int clicks = 0;
    b->addTouchEventListener([&](Widget*, Phase p) { phases.push_back(p); });
    b->addClickEventListener([&](Widget*) { ++clicks; });
    auto& t = Director::get().touches();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        phases.clear();
        clicks = 0;
        t.began({50, 50});
        for (Vec2 m : c.moves) t.moved(m);
        // This has to be checked before the release, which returns the button to Normal in every
        // row.
        EXPECT_EQ(b->getDisplayedState(), c.stateAfterMoves);
        // The finger lifts where it last was. With no moves that is the starting point, as back()
        // on an empty vector is undefined.
        t.ended(c.moves.empty() ? Vec2{50, 50} : c.moves.back());
        EXPECT_EQ(phases, c.phases);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(b->getDisplayedState(), Button::State::Normal);
    }
}

// The home page's locked ending buttons: disabled, yet drawn bright.
TEST_F(UiTouch, DisabledButtonTakesNoTouchWhetherDimmedOrBright) {
    auto b = add<Button>("b", {0, 0}, {100, 100});
    b->setEnabled(false);
    EXPECT_EQ(b->getDisplayedState(), Button::State::Disabled);
    // Brightness changes the look alone: the button now shows Normal, yet the tap below still
    // finds it disabled.
    b->setBright(true);
    EXPECT_EQ(b->getDisplayedState(), Button::State::Normal);
    tap({50, 50});
    EXPECT_TRUE(began.empty());
    // Enabling the same button and tapping the same point shows that the silence before came from
    // the disabled state, not from a missed position.
    b->setEnabled(true);
    tap({50, 50});
    EXPECT_EQ(began, std::vector<std::string>{"b"});
}

// A widget taken off the screen stops listening; put back, it listens again.
TEST_F(UiTouch, WidgetListensOnlyWhileOnTheRunningScene) {
    auto b = add<Button>("b", {0, 0}, {100, 100});
    // `b` still owns the widget here, so removal from the scene does not destroy it, and its
    // listener is still there when it is added back.
    b->removeFromParent();
    tap({50, 50});
    EXPECT_TRUE(began.empty());
    scene->addChild(b);
    tap({50, 50});
    EXPECT_EQ(began, std::vector<std::string>{"b"});
}

// A small picture takes a fingertip's touch around it: the area grows evenly to the least size
// asked (in design units, whatever the scale), never shrinks a larger picture, and where two
// neighbours' areas meet the nearer picture takes the touch, even from the one drawn above.
TEST_F(UiTouch, ALeastTouchSizeGrowsTheAreaAroundTheSmallPictureAndTheNearerPictureWins) {
    auto small = add<Button>("small", {100, 100}, {40, 20});
    small->setLeastTouchSize({60, 60});
    auto scaled = add<Button>("scaled", {300, 100}, {20, 10});
    scaled->setScale(2);  // drawn 40 x 20, as the small one
    scaled->setLeastTouchSize({60, 60});
    auto large = add<Button>("large", {100, 300}, {100, 100});
    large->setLeastTouchSize({60, 60});
    const struct {
        Vec2 at;
        const char* who;  // "" for nobody
    } rows[] = {
        {{120, 110}, "small"},  {{120, 81}, "small"},   {{91, 110}, "small"},   // on it, 19 below, 9 left
        {{120, 79}, ""},        {{89, 110}, ""},                                  // beyond 60 x 60
        {{320, 81}, "scaled"},  {{320, 79}, ""},
        {{150, 299}, ""},       {{150, 350}, "large"},                            // a large one stays as drawn
    };
    for (const auto& r : rows) {
        began.clear();
        tap(r.at);
        EXPECT_EQ(began, r.who[0] ? std::vector<std::string>{r.who} : std::vector<std::string>{})
            << r.at.x << "," << r.at.y;
    }
    // A neighbour 10 above, drawn later (on top): the gap is split between the two pictures.
    auto above = add<Button>("above", {100, 130}, {40, 20});
    above->setLeastTouchSize({60, 60});
    for (auto [y, who] : {std::pair{124.0f, "small"}, std::pair{126.0f, "above"}}) {
        began.clear();
        tap({120, y});
        EXPECT_EQ(began, std::vector<std::string>{who}) << y;
    }
}

namespace {
class UiButtonPictures : public tmtest::HeadlessVideoTest {
protected:
    void SetUp() override {
        HeadlessVideoTest::SetUp();
        Director::get().setRenderer(&video().renderer());
    }
    void TearDown() override { Director::destroy(); }

    // A texture of one colour. `argb` is written in the surface's own pixel format, so the same
    // constant can be compared with the drawn pixels. The surface stays owned by this function and
    // is freed once the texture exists.
    static TexturePtr solid(int w, int h, uint32_t argb) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, argb);
        auto t = Texture::fromSurface(s);
        SDL_FreeSurface(s);
        return t;
    }
};
}  // namespace

TEST_F(UiButtonPictures, SizeComesFromTheNormalPictureAndEachStateShowsItsOwn) {
    TextureCache::get().add("btn_normal.png", solid(120, 60, 0xFFFF0000));
    TextureCache::get().add("btn_small.png", solid(10, 10, 0xFF0000FF));
    // The pressed picture is a 20 x 20 part of a larger texture, registered as a sprite frame; the
    // Plist argument below makes the button look its name up there instead of among the plain
    // textures.
    auto sheet = std::make_shared<SpriteFrame>();
    sheet->texture = solid(40, 40, 0xFF00FF00);
    sheet->rect = Rect(10, 10, 20, 20);
    SpriteFrameCache::get().add("btn_pressed.png", sheet);

    auto b = Button::create("btn_normal.png");
    b->loadTexturePressed("btn_pressed.png", TextureResType::Plist);
    b->loadTextureDisabled("btn_small.png");
    // The pressed and disabled pictures are 20 x 20 and 10 x 10, but loading them leaves the size
    // at that of the normal one.
    EXPECT_EQ(b->getContentSize(), Size(120, 60));
    b->setAnchorPoint({0, 0});
    auto scene = Scene::create();
    scene->addChild(b);
    Director::get().runWithScene(scene);

    struct Case {
        const char* what;
        bool pressed, bright;
        uint32_t pixel;  // in the middle of the button, stretched pictures included
    };
    const Case cases[] = {
        {"normal", false, true, 0xFFFF0000},
        {"pressed", true, true, 0xFF00FF00},
        {"dimmed", false, false, 0xFF0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b->setHighlighted(c.pressed);
        b->setBright(c.bright);
        auto px = video().draw(*scene);
        // Pixel rows run from the top of a 640 x 1136 picture while design y runs from the bottom,
        // hence the subtraction.
        EXPECT_EQ(px[(1136 - 30) * 640 + 60], c.pixel);  // design (60, 30)
        EXPECT_EQ(px[(1136 - 30) * 640 + 130], 0xFFFFFFFF);  // right of the button
    }
}
