/*
 * Shows queued messages one at a time over the running scene, with an independent banner beneath
 * them. Callers only change the shared state; a single scheduled step puts the nodes on the scene,
 * moves them when the scene changes and times the message out.
 */
#include "app/startup_notice.hpp"

#include <algorithm>
#include <deque>

#include "engine/director.hpp"
#include "engine/label.hpp"
#include "engine/log.hpp"
#include "engine/ui_layout.hpp"
#include "state/node_tags.hpp"

namespace app {

namespace {

constexpr float kWidth = 600, kPadding = 24, kTextSize = 26;
constexpr const char* kStepKey = "startup_notice";

struct State {
    std::deque<std::string> waiting;
    eng::LayoutPtr panel;
    // Seconds the panel has yet to stay; the banner has no countdown.
    float left = 0;
    eng::LayoutPtr banner;  // held until released
};

State& state() {
    static State s;
    return s;
}

eng::LayoutPtr makePanel(const std::string& text, const char* name = StartupNotice::kNodeName) {
    auto label = eng::Label::createWithSystemFont(text, kTextSize);
    float scale = kTextSize / 50;
    // The label measures in units of its unscaled size, so the width is divided by the scale: 552
    // / 0.52 is about 1061. Its height is multiplied back below: 100 gives 52, plus 48 of padding.
    label->setMaxLineWidth((kWidth - 2 * kPadding) / scale);
    label->setAnchorPoint({0, 0});
    label->setPosition(kPadding, kPadding);
    auto size = label->getContentSize();
    auto panel = eng::Layout::create();
    panel->setName(name);
    panel->setContentSize({kWidth, size.height * scale + 2 * kPadding});
    panel->setBackgroundColorType(eng::Layout::BackgroundColorType::Solid);
    panel->setBackgroundColor({44, 44, 56});
    panel->setBackgroundColorOpacity(240);
    panel->setAnchorPoint({0.5f, 0.5f});
    auto design = eng::Director::kDesignSize;
    panel->setPosition(design.width / 2, design.height * 0.6f);
    panel->setTouchEnabled(true);
    // Gone from sight at once, taken down by the next frame (not inside its own touch).
    panel->addClickEventListener([](eng::Widget* w) {
        w->setVisible(false);
        // With no time left, the next step dismisses the panel.
        state().left = 0;
    });
    panel->addChild(label);
    return panel;
}

// Keeps a node on the running scene as screens are replaced.
void keepOn(const eng::NodePtr& node, const eng::NodePtr& scene, int z) {
    if (node->getParent() == scene.get()) return;
    node->removeFromParent(false);
    scene->addChild(node, z);
}

// Every frame: put up the next message, keep the one showing on the running screen, count it down.
void step(float dt) {
    State& s = state();
    auto scene = eng::Director::get().getRunningScene();
    // Without a scene nothing is taken from the queue or counted down, so early messages keep
    // their full time.
    if (!scene) return;
    if (s.banner) keepOn(s.banner, scene, zorder::kStartupNotice - 1);
    if (!s.panel) {
        if (s.waiting.empty()) return;
        s.panel = makePanel(s.waiting.front());
        s.waiting.pop_front();
        s.left = StartupNotice::kSeconds;
    }
    keepOn(s.panel, scene, zorder::kStartupNotice);
    s.left -= dt;
    if (s.left <= 0) StartupNotice::dismiss();
}

}  // namespace

namespace {

void logShown(const char* kind, const std::string& text) {
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    eng::log("%s: %s", kind, line.c_str());  // what the player read, for a report from the field
}

void stepEveryFrame() {
    auto& scheduler = eng::Director::get().scheduler();
    // One step serves both panel and banner, however many calls ask for it. It stays scheduled and
    // idles when there is nothing to show.
    if (!scheduler.isScheduled(nullptr, kStepKey))
        scheduler.schedule(nullptr, {}, step, kStepKey, 0, eng::kRepeatForever, 0);
}

}  // namespace

void StartupNotice::show(const std::string& text) {
    logShown("notice", text);
    state().waiting.push_back(text);
    stepEveryFrame();
}

void StartupNotice::hold(const std::string& text) {
    logShown("banner", text);
    // Only one banner exists at a time, so the old node must leave the scene before its pointer is
    // overwritten.
    release();
    State& s = state();
    s.banner = makePanel(text, kBannerName);
    // makePanel's tap handler would hide the banner and zero the countdown of the message showing.
    s.banner->setTouchEnabled(false);
    auto design = eng::Director::kDesignSize;
    s.banner->setAnchorPoint({0.5f, 1});
    s.banner->setPosition(design.width / 2, design.height - 10);
    stepEveryFrame();
}

void StartupNotice::release() {
    State& s = state();
    if (!s.banner) return;
    s.banner->removeFromParent();
    s.banner.reset();
}

bool StartupNotice::holding() { return state().banner != nullptr; }

void StartupNotice::clearAll() {
    dismiss();
    release();
    // Anything left waiting would be put up by the next step.
    state().waiting.clear();
}

bool StartupNotice::showing() { return state().panel != nullptr; }

// Leaves the queue alone: the next step finds no panel and takes the next message.
void StartupNotice::dismiss() {
    State& s = state();
    if (!s.panel) return;
    s.panel->removeFromParent();
    s.panel.reset();
}

}  // namespace app
