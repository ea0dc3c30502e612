#include "app/test_scene.hpp"

#include "engine/sprite.hpp"
#include "engine/ui_widget.hpp"

namespace app {

namespace {

// A coloured box that claims touches on itself and counts taps by turning.
eng::NodePtr makeBox(const std::string& name, eng::Color4B c, eng::Vec2 at, bool swallow) {
    auto box = eng::LayerColor::create(c, {200, 200});
    box->setName(name);
    box->setPosition(at);
    auto listener = std::make_shared<eng::TouchListener>();
    listener->swallowTouches = swallow;
    eng::Node* raw = box.get();
    listener->onBegan = [raw](const eng::Touch& t) { return raw->getWorldBoundingBox().contains(t.location); };
    listener->onEnded = [raw](const eng::Touch&) {
        raw->runAction(eng::sequence({eng::scaleTo(0.1f, 1.2f), eng::scaleTo(0.1f, 1.f)}));
        raw->setTag(raw->getTag() + 1);
    };
    eng::Director::get().touches().addWithSceneGraphPriority(listener, box);
    return box;
}

// What a tap must refuse, above the two boxes: a box under a lid that takes every touch, a
// switched-off widget with a plain node inside it and four boxes of one name on one spot (from the
// bottom: 300 hidden, 100 and 200 shown, 400 hidden); below them a hidden box. A tap adds 1 to a
// box's tag.
void addTapRefusals(const eng::ScenePtr& scene) {
    scene->addChild(makeBox("covered", {200, 200, 200, 255}, {20, 760}, true), 2);
    auto lid = makeBox("lid", {120, 120, 120, 255}, {20, 760}, true);
    lid->setTag(50);
    scene->addChild(lid, 3);
    auto hidden = makeBox("hidden", {250, 200, 60, 255}, {20, 80}, true);
    hidden->setVisible(false);
    scene->addChild(hidden, 2);
    auto off = eng::Widget::create();
    off->setContentSize({100, 200});
    off->setPosition(230, 760);
    off->setTouchEnabled(true);
    off->setEnabled(false);
    auto inside = eng::Node::create();
    inside->setContentSize({50, 50});
    inside->setPosition(25, 75);
    off->addChild(inside, 0, "inside_off");
    scene->addChild(off, 2, "switched_off");
    for (int tag : {300, 100, 200, 400}) {
        auto twin = makeBox("twin", {60, 180, 120, 255}, {340, 760}, true);
        twin->setTag(tag);
        twin->setVisible(tag < 300);
        scene->addChild(twin, 2);
    }
}

}  // namespace

eng::ScenePtr makeTestScene() {
    auto scene = eng::Scene::create();
    scene->setName("test_scene");
    scene->addChild(eng::LayerColor::create({240, 244, 248, 255}, eng::Director::kDesignSize), -1, "background");
    auto header = eng::LayerColor::create({29, 161, 242, 255}, {640, 120});
    header->setPosition(0, 1016);
    scene->addChild(header, 1, "header");
    auto red = makeBox("red", {230, 80, 60, 255}, {100, 500}, true);
    red->setTag(0);
    scene->addChild(red, 2);
    auto blue = makeBox("blue", {60, 90, 230, 255}, {340, 500}, true);
    blue->setTag(0);
    scene->addChild(blue, 2);
    addTapRefusals(scene);
    // A marker that walks across the screen once per second, so a screenshot shows time passing.
    auto marker = eng::LayerColor::create({40, 180, 90, 255}, {40, 40});
    marker->setPosition(0, 300);
    scene->addChild(marker, 3, "marker");
    eng::Node* m = marker.get();
    marker->schedule([m](float) { m->setPositionX(m->getPositionX() + 60 > 600 ? 0 : m->getPositionX() + 60); },
                     "walk", 1.0f, eng::kRepeatForever, 1.0f);
    return scene;
}

}  // namespace app
