// Lists: items stacked from the top with their margin, the inner container's size and the jumps,
// a tap on a cell told from a scroll, content kept between the ends or bounced back, the wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"

using namespace eng;
using Phase = Widget::TouchEventType;
using Event = ScrollView::EventType;

namespace {

constexpr float kFrame = 1.f / 60.f;

class UiList : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::get().runWithScene(scene);
        list = ListView::create();
        list->setContentSize({640, 300});
        list->setPosition(0, 100);  // the view spans y 100 to 400 on screen
        scene->addChild(list);
        list->addEventListener([this](ScrollView*, Event e) { events.push_back(e); });
    }
    void TearDown() override { Director::destroy(); }

    // A cell the way the game makes them: anchor (0.5, 1), a touchable hit area over all of it.
    ButtonPtr cell(float height) {
        auto c = Button::create();
        c->setAnchorPoint({0.5f, 1});
        c->setContentSize({640, height});
        list->pushBackCustomItem(c);
        return c;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::get().step(kFrame);
    }
    float innerY() const { return list->getInnerContainerPosition().y; }
    bool saw(Event e) const { return std::find(events.begin(), events.end(), e) != events.end(); }

    ScenePtr scene;
    ListViewPtr list;
    std::vector<Event> events;
};

}  // namespace

TEST_F(UiList, ItemsStackFromTheTopWithTheirMarginAndJumpsReachBothEnds) {
    struct Case {
        std::vector<float> heights;
        float margin;
        float innerHeight;
        std::vector<float> tops;  // each item's top edge in the inner container
        float top, middle;        // inner y after jumpToTop and jumpToPercentVertical(50)
    };
    const Case cases[] = {
        {{100, 50, 200}, 10, 370, {370, 260, 200}, -70, -35},
        {{100, 50}, 0, 300, {300, 200}, 0, 0},  // shorter than the view: the view's height, top first
        {{300}, 25, 300, {300}, 0, 0},
        {{}, 10, 300, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.innerHeight);
        list->removeAllItems();
        list->setItemsMargin(c.margin);
        for (float h : c.heights) cell(h);
        EXPECT_EQ(list->getInnerContainerSize().height, c.innerHeight);
        ASSERT_EQ(list->getItems().size(), c.tops.size());
        for (size_t i = 0; i < c.tops.size(); ++i) EXPECT_EQ(list->getItem(i)->getPositionY(), c.tops[i]);
        list->jumpToBottom();
        EXPECT_EQ(innerY(), 0);
        list->jumpToTop();
        EXPECT_EQ(innerY(), c.top);
        list->jumpToPercentVertical(50);
        EXPECT_EQ(innerY(), c.middle);
    }
}

TEST_F(UiList, GravityPlacesItemsAcrossTheList) {
    struct Case {
        ListView::Gravity gravity;
        float anchorX, x;
    };
    const Case cases[] = {
        {ListView::Gravity::Left, 0, 0},     {ListView::Gravity::Left, 0.5f, 50},
        {ListView::Gravity::Center, 0.5f, 320}, {ListView::Gravity::Center, 0, 270},
        {ListView::Gravity::Right, 1, 640},  {ListView::Gravity::Right, 0.5f, 590},
    };
    auto item = Node::create();
    item->setContentSize({100, 40});
    list->pushBackCustomItem(item);
    for (const auto& c : cases) {
        item->setAnchorPoint({c.anchorX, 0});
        list->setGravity(c.gravity);
        EXPECT_EQ(item->getPositionX(), c.x);
    }
}

TEST_F(UiList, InsertingAndRemovingItemsKeepsTheirOrderAndTheTopInView) {
    auto a = cell(200), c = cell(200);
    list->jumpToTop();
    EXPECT_EQ(innerY(), -100);
    auto b = Button::create();
    b->setAnchorPoint({0.5f, 1});
    b->setContentSize({640, 100});
    list->insertCustomItem(b, 1);
    EXPECT_EQ(list->getItems(), (std::vector<NodePtr>{a, b, c}));
    EXPECT_EQ(b->getPositionY(), 300);
    EXPECT_EQ(innerY(), -200);  // the container grew downwards: the first item still shows at the top
    list->removeItem(0);
    EXPECT_EQ(list->getItems(), (std::vector<NodePtr>{b, c}));
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(list->getInnerContainerSize().height, 300);
    list->removeAllItems();
    EXPECT_TRUE(list->getInnerContainer()->getChildren().empty());
}

// A cell hears Canceled once the finger has moved far enough for the list to scroll instead.
TEST_F(UiList, TapOnACellIsToldFromAScroll) {
    struct Case {
        const char* what;
        std::vector<float> moves;  // finger heights, starting from 200
        std::vector<Phase> phases;
        int clicks;
        float scrolled;  // change of the inner y
    };
    const Case cases[] = {
        {"tap", {}, {Phase::Began, Phase::Ended}, 1, 0},
        {"small wobble", {205, 195}, {Phase::Began, Phase::Moved, Phase::Moved, Phase::Ended}, 1, 0},
        {"drag up", {205, 260, 300}, {Phase::Began, Phase::Moved, Phase::Canceled}, 0, 100},
        {"drag down then up past the threshold", {188, 150}, {Phase::Began, Phase::Canceled}, 0, -50},
    };
    std::vector<Phase> phases;
    int clicks = 0;
    for (int i = 0; i < 6; ++i) {
        auto c = cell(200);
        c->addTouchEventListener([&](Widget*, Phase p) { phases.push_back(p); });
        c->addClickEventListener([&](Widget*) { ++clicks; });
    }
    auto& t = Director::get().touches();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list->jumpToPercentVertical(50);
        float y0 = innerY();
        phases.clear();
        events.clear();
        clicks = 0;
        t.began({320, 200});
        for (float y : c.moves) t.moved({320, y});
        t.ended({320, c.moves.empty() ? 200 : c.moves.back()});
        EXPECT_EQ(phases, c.phases);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(innerY() - y0, c.scrolled);
        EXPECT_EQ(saw(Event::SCROLLING_BEGAN), c.scrolled != 0);
        EXPECT_EQ(saw(Event::SCROLLING_ENDED), c.scrolled != 0);
        list->stopAutoScroll();
    }
}

TEST_F(UiList, CellScrolledOutOfTheViewCannotBeTouched) {
    std::vector<int> began;
    for (int i = 0; i < 4; ++i) {
        auto c = cell(200);
        c->addTouchEventListener([&began, i](Widget*, Phase p) {
            if (p == Phase::Began) began.push_back(i);
        });
    }
    list->jumpToTop();  // cell 0 spans 200..400 on screen, cell 1 0..200 but only 100..200 is in view
    auto& t = Director::get().touches();
    for (float y : {350.f, 150.f, 50.f}) {
        t.began({320, y});
        t.ended({320, y});
    }
    EXPECT_EQ(began, (std::vector<int>{0, 1}));
}

TEST_F(UiList, DraggingStopsAtTheEndsUnlessBouncingWhichComesBack) {
    for (int i = 0; i < 3; ++i) cell(200);  // 600 tall in a view of 300
    auto& t = Director::get().touches();
    auto drag = [&](float from, float to) {
        t.began({320, from});
        for (float y = from; y != to; y += (to > from ? 10 : -10)) t.moved({320, y});
        t.moved({320, to});
    };
    list->jumpToTop();
    drag(300, 150);  // pulls the top of the content down: already at the top
    EXPECT_EQ(innerY(), -300);
    EXPECT_TRUE(saw(Event::SCROLL_TO_TOP));
    t.ended({320, 150});
    drag(110, 500);  // the whole content and more upwards, the finger leaving the list
    EXPECT_EQ(innerY(), 0);
    EXPECT_TRUE(saw(Event::SCROLL_TO_BOTTOM));
    t.ended({320, 500});

    list->setBounceEnabled(true);
    list->jumpToTop();
    events.clear();
    drag(300, 200);
    EXPECT_LT(innerY(), -300);  // past the top, following the finger at half speed
    EXPECT_GT(innerY(), -400);
    EXPECT_TRUE(saw(Event::BOUNCE_TOP));
    t.ended({320, 200});
    frames(60);
    EXPECT_FLOAT_EQ(innerY(), -300);
    EXPECT_TRUE(saw(Event::AUTOSCROLL_ENDED));
    EXPECT_FALSE(list->isAutoScrolling());
}

TEST_F(UiList, ReleasedDragGoesOnByInertiaAndStopsAtAnEnd) {
    for (int i = 0; i < 10; ++i) cell(200);
    list->jumpToTop();
    auto& t = Director::get().touches();
    t.began({320, 150});
    for (float y = 160; y <= 250; y += 30) {
        t.moved({320, y});
        frames(1);
    }
    t.ended({320, 250});
    float released = innerY();
    frames(1);
    EXPECT_GT(innerY(), released);
    frames(600);
    EXPECT_FALSE(list->isAutoScrolling());
    EXPECT_LE(innerY(), 0);
    EXPECT_TRUE(saw(Event::AUTOSCROLL_ENDED));
}

TEST_F(UiList, GrowingTheInnerContainerKeepsItsTopEdgeInPlace) {
    auto view = ScrollView::create();
    view->setContentSize({640, 300});
    scene->addChild(view);
    int moves = 0;
    view->addEventListener([&](ScrollView*, Event e) { moves += e == Event::CONTAINER_MOVED; });
    view->setInnerContainerSize({640, 100});
    EXPECT_EQ(view->getInnerContainerSize(), Size(640, 300));  // never smaller than the view
    EXPECT_EQ(view->getInnerContainerPosition().y, 0);
    view->setInnerContainerSize({640, 500});
    EXPECT_EQ(view->getInnerContainerPosition().y, -200);
    view->jumpToBottom();
    view->setInnerContainerSize({640, 700});
    EXPECT_EQ(view->getInnerContainerPosition().y, -200);  // the same content stays in view
    EXPECT_EQ(moves, 3);
}

TEST_F(UiList, WheelScrollsTheListUnderThePointerUnlessAPanelCoversIt) {
    for (int i = 0; i < 3; ++i) cell(200);
    list->jumpToTop();
    EXPECT_FALSE(ScrollView::wheelAt({320, 600}, -1));  // not over the list
    EXPECT_TRUE(ScrollView::wheelAt({320, 200}, -1));   // towards the player: further down the content
    EXPECT_EQ(innerY(), -300 + ScrollView::kWheelStep);
    EXPECT_TRUE(ScrollView::wheelAt({320, 200}, -10));
    EXPECT_EQ(innerY(), 0);
    EXPECT_TRUE(ScrollView::wheelAt({320, 200}, 2));
    EXPECT_EQ(innerY(), -2 * ScrollView::kWheelStep);

    auto blocker = Layout::create();
    blocker->setContentSize(Director::kDesignSize);
    blocker->setTouchEnabled(true);
    scene->addChild(blocker, 110);
    EXPECT_FALSE(ScrollView::wheelAt({320, 200}, -1));
    EXPECT_EQ(innerY(), -2 * ScrollView::kWheelStep);
}
