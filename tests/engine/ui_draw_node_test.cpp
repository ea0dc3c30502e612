// Drawing nodes: a filled polygon with its border of the given width, and clear().
#include <gtest/gtest.h>

#include "engine/director.hpp"
#include "engine/draw_node.hpp"
#include "support/headless_video.hpp"

using namespace eng;

namespace {
class UiDrawNode : public tmtest::HeadlessVideoTest {
protected:
    void SetUp() override {
        HeadlessVideoTest::SetUp();
        Director::get().setRenderer(&video().renderer());
    }
    void TearDown() override { Director::destroy(); }
};
}  // namespace

TEST_F(UiDrawNode, PolygonIsFilledAndOutlinedAndClearRemovesIt) {
    auto node = DrawNode::create();
    EXPECT_EQ(node->getLineWidth(), 2);
    node->drawPolygon({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, {255, 0, 0, 255}, 6, {0, 0, 255, 255});
    auto root = Node::create();
    root->addChild(node);
    auto px = video().draw(*root);
    auto at = [&](int x, int y) { return px[(1136 - 1 - y) * 640 + x]; };  // design coordinates
    EXPECT_EQ(at(150, 150), 0xFFFF0000u);
    EXPECT_EQ(at(101, 150), 0xFF0000FFu);  // on the left edge, inside the border's band
    EXPECT_EQ(at(98, 150), 0xFF0000FFu);   // the band straddles the edge
    EXPECT_EQ(at(150, 110), 0xFFFF0000u);
    EXPECT_EQ(at(90, 150), 0xFFFFFFFFu);

    node->clear();
    px = video().draw(*root);
    EXPECT_EQ(at(150, 150), 0xFFFFFFFFu);
}
