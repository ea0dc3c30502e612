#include "services/host_callbacks.hpp"

#include "engine/action.hpp"
#include "engine/director.hpp"
#include "engine/draw_node.hpp"
#include "engine/log.hpp"
#include "engine/notification_center.hpp"
#include "frame/common.hpp"
#include "host/host.hpp"

namespace {

constexpr int kToastTag = 5020;
constexpr int kToastZ = 120;         // over dialogs and touch blockers: it takes no touch itself
constexpr float kToastY = 230;       // over the footer and the reply bar
constexpr float kToastWidth = 560;   // the widest note before it wraps
constexpr float kToastPadding = 24;
constexpr int kToastFontSize = 24;
constexpr float kToastSeconds = 2.0f;

// The screen showing now: the running scene's screen, none between scenes or in tests without one.
Common* currentScreen() {
    if (!eng::Director::exists()) return nullptr;
    auto scene = eng::Director::get().getRunningScene();
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* screen = dynamic_cast<Common*>(child.get())) return screen;
    return nullptr;
}

}  // namespace

void HostCallbacks::connect(host::Host& host) {
    host::Host::Callbacks c;
    c.shareClosed = [](const std::string& note) { shareClosed(note.c_str()); };
    c.videoClosed = [] { videoClosed(); };
    c.rectangleClosed = [] { rectangleClosed(); };
    host.setCallbacks(std::move(c));
}

void HostCallbacks::shareClosed(const char* note) {
    eng::log("シェアポップアップ閉じてアプリ画面に戻ってきた");
    Common* screen = currentScreen();
    if (!screen) return;
    screen->postShareCallBack();
    if (note && *note) screen->showToast(note);
}

void HostCallbacks::videoClosed() {
    if (Common* screen = currentScreen()) return screen->movieAdsCallBack();
    eng::log("android movie callback");  // between screens: the same notice, for whoever observes it
    eng::NotificationCenter::get().post("movie_show");
}

void HostCallbacks::rectangleClosed() { eng::NotificationCenter::get().post("close_rectangle"); }

void Common::postShareCallBack() { eng::log("share callback"); }

// A dark rounded box with the note in white, faded in, held, faded out and removed. A new note
// replaces one still showing.
void Common::showToast(const std::string& text) {
    if (auto old = getChildByTag(kToastTag)) old->removeFromParent(true);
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
    addChild(toast, kToastZ, kToastTag);

    std::weak_ptr<eng::Node> weak = toast;
    toast->runAction(eng::sequence({eng::fadeIn(0.2f), eng::delayTime(kToastSeconds), eng::fadeOut(0.3f),
                                    eng::callFunc([weak] {
                                        if (auto n = weak.lock()) n->removeFromParent(true);
                                    })}));
}
