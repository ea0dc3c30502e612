// Layout files: a dialog with a nested arrow layout is built node by node, children are found by
// name paths, and broken files come back as null with a message instead of a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/log.hpp"
#include "engine/file_utils.hpp"
#include "engine/label.hpp"
#include "engine/layout_loader.hpp"
#include "engine/node_path.hpp"
#include "engine/particle_system.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_layout.hpp"
#include "engine/ui_list_view.hpp"
#include "support/missing_nodes.hpp"

using namespace eng;

namespace {

// Works on the global FileUtils and LayoutLoader, which other tests in the same program use too.
// The search paths are therefore saved before the fixture folder goes in front of them, and the
// layout cache is emptied so that no layout kept from an earlier test is handed out.
class LayoutLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedPaths = FileUtils::get().searchPaths();
        FileUtils::get().addSearchPath(TM_FIXTURES "/layouts", true);
        LayoutLoader::clearCache();
    }
    void TearDown() override {
        FileUtils::get().clearSearchPaths();
        // Paths are added at the end, so walking the saved list from the front restores its order.
        for (auto& p : mSavedPaths) FileUtils::get().addSearchPath(p);
        Director::destroy();
    }
    std::vector<std::string> mSavedPaths;
};

}  // namespace

TEST_F(LayoutLoaderTest, BuildsNestedLayoutAndFindsChildrenByPath) {
    NodePtr root = LayoutLoader::load("dialog.csb");
    ASSERT_TRUE(root) << LayoutLoader::lastError();
    EXPECT_EQ(LayoutLoader::lastError(), "");
    EXPECT_EQ(root->getName(), "DialogTest");

    // One lookup from the root of the dialog: the path to follow and the name of the node it
    // should reach.
    struct Case {
        const char* path;
        const char* name;  // nullptr: nothing there
    };
    const Case cases[] = {
        {"bg/spriteDialog/btnClose", "btnClose"}, {"btnClose", "btnClose"},     // a bare name looks deeper
        {"bg/btnClose", "btnClose"},              {"arrow/spriteRight", "spriteRight"},
        {"spriteDialog/arrow", "arrow"},          {"", "DialogTest"},
        {"bg/nothing", nullptr},                  {"nothing/btnClose", nullptr},
    };
    for (const auto& c : cases) {
        // The parts of a path need not be parent and direct child: "bg/btnClose" finds the button
        // although spriteDialog lies between them. An empty path gives the starting node itself.
        // Each part has to be found, so "nothing/btnClose" gives null even though btnClose exists.
        NodePtr n = findNodeByPath(root, c.path);
        if (!c.name) {
            EXPECT_FALSE(n) << c.path;
            continue;
        }
        ASSERT_TRUE(n) << c.path;
        EXPECT_EQ(n->getName(), c.name) << c.path;
    }

    // The casts here and below check which class the loader built for a node, since a node of
    // another class would come out as null.
    auto bg = std::dynamic_pointer_cast<Layout>(findNodeByPath(root, "bg"));
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->getBackgroundColorType(), Layout::BackgroundColorType::Solid);
    EXPECT_EQ(bg->getBackgroundColorOpacity(), 128);
    EXPECT_TRUE(bg->isTouchEnabled());

    auto dialog = std::dynamic_pointer_cast<Sprite>(findNodeByPath(root, "bg/spriteDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getPosition(), Vec2(320, 568));
    EXPECT_EQ(dialog->getContentSize(), Size(500, 400));
    EXPECT_TRUE(dialog->isCascadeOpacityEnabled());

    auto button = std::dynamic_pointer_cast<Button>(findNodeByPath(root, "btnClose"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getTag(), 7);
    EXPECT_EQ(button->getLocalZOrder(), 2);
    EXPECT_FALSE(button->isEnabled());

    auto label = std::dynamic_pointer_cast<Label>(findNodeByPath(root, "labelDialog00"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "hello");
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::Center);
    EXPECT_EQ(label->getColor(), (Color3B{10, 20, 30}));

    // The nested file's root takes the name, place and visibility the outer file gives it.
    NodePtr arrow = findNodeByPath(root, "arrow");
    EXPECT_EQ(arrow->getPosition(), Vec2(250, 200));
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_FALSE(findNodeByPath(arrow, "spriteLeft")->isVisible());

    auto list = std::dynamic_pointer_cast<ListView>(findNodeByPath(root, "list"));
    ASSERT_TRUE(list);
    // Stops the test when the count is wrong, because the next line reads item 1.
    ASSERT_EQ(list->getItems().size(), 2u);  // a list's children are its items
    // Compares pointers: the item and the child found by path are one and the same node.
    EXPECT_EQ(list->getItems()[1], findNodeByPath(root, "list/cell1"));
    EXPECT_TRUE(list->isBounceEnabled());

    auto sparks = std::dynamic_pointer_cast<ParticleSystem>(findNodeByPath(root, "sparks"));
    ASSERT_TRUE(sparks);
    // The emitter comes back not running, with its description already read.
    EXPECT_FALSE(sparks->isActive());
    EXPECT_EQ(sparks->getConfig().maxParticles, 50);
}

TEST_F(LayoutLoaderTest, BrokenLayoutsGiveNullAndSayWhy) {
    // The expected text is only searched for inside the message, so a row gives just the telling
    // part. A message leads to the faulty node by its path: by name, as in "root/x", or by its
    // place in the list when it has no name, as in "root/#0". For a nested file the places are
    // chained: "root: loop.csb: root/again: loop.csb" means that root names loop.csb, whose node
    // again names loop.csb once more.
    struct Case {
        const char* text;
        const char* error;  // a part of the message
    };
    const Case cases[] = {
        {"{\"root\": {", "broken.csb: not JSON"},
        {"[1, 2]", "should be an object with a \"root\" node"},
        {R"({"root": {"children": [{"type": "Fancy", "name": "x"}]}})", "root/x: unknown node type \"Fancy\""},
        {R"({"root": {"children": [{"name": "bg", "position": "middle"}]}})",
         "root/bg: \"position\" should be a list of 2 numbers"},
        {R"({"root": {"name": 5}})", "root: \"name\" should be a text"},
        {R"({"root": {"color": [0, 300, 0]}})", "\"color\" has a colour part outside 0-255"},
        {R"({"root": {"children": {"name": "x"}}})", "\"children\" should be a list of nodes"},
        {R"({"root": {"children": [3]}})", "root/#0: a node should be an object"},
        {R"({"root": {"type": "Label", "align": "middle"}})", "\"align\" should be one of"},
        {R"({"root": {"type": "Layout", "file": "none.csb"}})", "none.csb: no such layout file"},
        {R"({"root": {"type": "Layout", "file": "loop.csb"}})", "root: loop.csb: root/again: loop.csb: the layout contains itself"},
        {R"({"root": {"type": "Particle", "file": "none.plist"}})", "none.plist: no such particle file"},
        {R"({"root": {}, "timeline": {"tracks": [{"node": "a", "property": "size", "frames": []}]}})",
         "track #0: \"property\" should be one of"},
        {R"({"root": {}, "timeline": {"tracks": [{"property": "opacity", "frames": [{"frame": 1}]}]}})",
         "track #0 frame #0: \"value\" is missing"},
        {R"({"root": {}, "timeline": {"animations": {"show": {"from": 9, "to": 3}}}})",
         "animation \"show\": \"to\" should not come before \"from\""},
    };
    for (const auto& c : cases) {
        // The second argument stands in for a file name in the messages; the first row expects it
        // back in "broken.csb: not JSON".
        EXPECT_FALSE(LayoutLoader::loadFromText(c.text, "broken.csb")) << c.text;
        EXPECT_NE(LayoutLoader::lastError().find(c.error), std::string::npos)
            << c.text << "\n  said: " << LayoutLoader::lastError();
    }
    EXPECT_FALSE(LayoutLoader::load("missing.csb"));
    EXPECT_NE(LayoutLoader::lastError().find("missing.csb: no such layout file"), std::string::npos);
    EXPECT_FALSE(LayoutLoader::loadTimeline("missing.csb"));

    // A load that works after all these failures must clear the message, so lastError() speaks of
    // the latest load and not of an older one.
    EXPECT_TRUE(LayoutLoader::load("arrow.csb"));
    EXPECT_EQ(LayoutLoader::lastError(), "");
}

TEST_F(LayoutLoaderTest, RegisteredTypesBuildTheirNodesAndPlaceTheirChildren) {
    // A made-up container that keeps its children one level down, the way a scroll view does.
    LayoutLoader::registerType(
        "Shelf",
        [](const PropertyReader& r) {
            auto n = Node::create();
            auto inner = Node::create();
            inner->setName("inner");
            // The key "rows" belongs to this type alone. Putting its value in the tag lets the
            // test see that the reader hands a builder its own keys: 3 in the text below becomes
            // tag 3.
            inner->setTag(r.getInt("rows"));
            n->addChild(inner);
            return n;
        },
        [](Node& parent, NodePtr child) { parent.getChildByName("inner")->addChild(child); });
    EXPECT_TRUE(LayoutLoader::hasType("Shelf"));
    NodePtr root = LayoutLoader::loadFromText(
        R"({"root": {"type": "Shelf", "rows": 3, "children": [{"type": "Sprite", "name": "book"}]}})", "shelf.csb");
    ASSERT_TRUE(root) << LayoutLoader::lastError();
    EXPECT_EQ(root->getChildByName("inner")->getTag(), 3);
    // The book lies under inner and not under the shelf itself, because the second registered
    // function chose where the child goes.
    EXPECT_TRUE(root->getChildByName("inner")->getChildByName("book"));
}

// A lookup that finds nothing names what was missing and the caller's own file and line, once.
TEST(RequiredNodes, AMissNamesTheNodeAndTheLineThatAskedOnce) {
    tmtest::ExpectMissingNodes expected;
    std::vector<std::string> lines;
    eng::setLogSink([&](const std::string& line) { lines.push_back(line); });
    auto root = eng::Node::create();
    root->setName("DialogTest");
    // The call to requireNode stands two lines below this one and its line number is compared, so
    // nothing may be put in between without changing the 2.
    int asked = __LINE__ + 2;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(eng::requireNode(root, "btnGone"), nullptr);
    // The sink writes into lines, which ends with this test, so it has to be taken out before
    // then; a later log line would otherwise go to a destroyed vector.
    eng::setLogSink(nullptr);
    std::string said = "missing node \"btnGone\" in \"DialogTest\" (";
    std::string place = "layout_loader_test.cpp:" + std::to_string(asked) + ")";
    // The folder in front of the file name depends on how the test was built, so only the start
    // and the end of the line are compared.
    auto names = [&](const std::string& l) {
        return l.starts_with(said) && l.ends_with(place);
    };
    // The loop asks twice from the same line: the log gets one message, while the count of misses
    // below still reaches 2.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), names), 1) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(expected.seen(), 2u);
}
