// What the screen shows when the host calls back (services/host_callbacks.hpp): the share sheet
// has closed, and the host's note about it.
#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/draw_node.hpp"
#include "engine/log.hpp"
#include "frame/common.hpp"
#include "state/node_tags.hpp"

namespace {

constexpr float kToastY = 230;       // over the footer and the reply bar
constexpr float kToastWidth = 560;   // the widest note before it wraps
constexpr float kToastPadding = 24;
constexpr int kToastFontSize = 24;
constexpr float kToastSeconds = 2.0f;

}  // namespace

void Common::postShareCallBack() { eng::log("share callback"); }

// A dark rounded box with the note in white, faded in, held, faded out and removed. A new note
// replaces one still showing.
void Common::showToast(const std::string& text) {
    if (auto old = getChildByTag(tags::kToast)) old->removeFromParent(true);
    auto label = createWithFont(text, "res/font.fnt", kToastFontSize);
    label->setMaxLineWidth((kToastWidth - 2 * kToastPadding) / label->getScaleX());
    label->setAlignment(eng::TextHAlignment::Center);
    label->setColor(eng::Color3B::white());
    eng::Size textSize{label->getContentSize().width * label->getScaleX(),
                       label->getContentSize().height * label->getScaleY()};
    eng::Size boxSize{textSize.width + 2 * kToastPadding, textSize.height + 2 * kToastPadding};

    auto toast = getDrawBox(boxSize, 16, eng::Color4B{0, 0, 0, 200});
    toast->setCascadeOpacityEnabled(true);
    toast->setPosition({(eng::Director::kDesignSize.width - boxSize.width) / 2, kToastY});
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition({boxSize.width / 2, boxSize.height / 2});
    toast->addChild(label);
    toast->setOpacity(0);
    addChild(toast, zorder::kToast, tags::kToast);

    std::weak_ptr<eng::Node> weak = toast;
    toast->runAction(eng::sequence({eng::fadeIn(0.2f), eng::delayTime(kToastSeconds), eng::fadeOut(0.3f),
                                    eng::callFunc([weak] {
                                        if (auto n = weak.lock()) n->removeFromParent(true);
                                    })}));
}
