#include "frame/name_plates.hpp"

#include <algorithm>

#include "engine/draw_node.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "frame/format_name.hpp"
#include "state/story_data.hpp"

namespace frame {

namespace {

constexpr float kFontSize = 50.0f;  // the size the bitmap fonts are authored at

// A bold name of `size` points that is made smaller when it would be wider than `widest`.
eng::LabelPtr nameLabel(const std::string& name, float size, float widest, eng::Color3B color) {
    auto label = eng::Label::createWithBMFont("res/font_bold.fnt", name);
    label->setMaxLineWidth(0);
    float scale = size / kFontSize;
    float width = label->getContentSize().width * scale;
    if (width > widest && width > 0) scale *= widest / width;
    label->setScale(scale);
    label->setColor(color);
    return label;
}

// The title's measures, in the header's points: the icon's box, then the name beside it.
constexpr float kTitleHeight = 64, kIconSide = 50, kNameLeft = 62, kNameSize = 34, kNameWidest = 340;
constexpr float kNameMiddle = 33;  // from the bottom
const eng::Color3B kInk{21, 26, 33};
const eng::Color4B kFlame{255, 106, 43, 255};

}  // namespace

eng::NodePtr threadTitle(const eng::Value& settings, int follower) {
    auto title = eng::Node::create();
    title->setName("threadTitle");
    eng::SpriteFrameCache::get().addSpriteFramesWithFile("res/icon.plist");
    auto icon = eng::Sprite::createWithSpriteFrameName(formatName("tmitter_icon_%02d.png", follower));
    if (float side = std::max(icon->getContentSize().width, 1.0f)) icon->setScale(kIconSide / side);
    icon->setAnchorPoint({0, 0.5f});
    icon->setPosition(0, kTitleHeight * 0.5f);
    title->addChild(icon);
    auto name = nameLabel(state::followerName(settings, follower), kNameSize, kNameWidest, kInk);
    float width = name->getContentSize().width * name->getScaleX();
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(kNameLeft, kNameMiddle);
    title->addChild(name);
    // The short rounded bar the header's titles have under their word.
    float barWidth = kNameSize * 1.05f, barHeight = kNameSize * 0.15f;
    auto bar = eng::DrawNode::create();
    bar->drawPolygon({{0, 0}, {barWidth, 0}, {barWidth, barHeight}, {0, barHeight}}, kFlame, 0, kFlame);
    bar->setPosition(kNameLeft + width * 0.5f - barWidth * 0.5f, 1);
    title->addChild(bar);
    title->setContentSize({kNameLeft + width, kTitleHeight});
    return title;
}

eng::NodePtr namePlate(const eng::Value& settings, int follower) {
    auto plate = eng::Sprite::createWithSpriteFrameName(formatName("chara_name_%02d.png", follower));
    plate->setName("namePlate");
    eng::Size s = plate->getContentSize();
    auto name = nameLabel(state::followerName(settings, follower), 26, 186, eng::Color3B::white());
    name->setAnchorPoint({0.5f, 0.5f});
    name->setPosition(s.width * 0.5f, s.height * 0.5f);
    plate->addChild(name);
    return plate;
}

}  // namespace frame
