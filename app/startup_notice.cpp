/*
 * Queues messages and shows them one at a time on a panel that a tap closes. show() only appends
 * to the queue and makes sure the per-frame step is scheduled; step() builds the panel, keeps it
 * on the running scene and takes it down when its time is up. The queue, the panel and the seconds
 * left share one static State, which the tap handler writes too.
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
    float left = 0;
};

State& state() {
    static State s;
    return s;
}

eng::LayoutPtr makePanel(const std::string& text) {
    auto label = eng::Label::createWithSystemFont(text, kTextSize);
    // Converts between the label's units and the panel's: 26 / 50 = 0.52, so the 552 left between
    // the paddings is a line width of about 1061.5 for the label, and the label's height is
    // multiplied by 0.52 for the panel.
    float scale = kTextSize / 50;
    label->setMaxLineWidth((kWidth - 2 * kPadding) / scale);
    label->setAnchorPoint({0, 0});
    label->setPosition(kPadding, kPadding);
    auto size = label->getContentSize();
    auto panel = eng::Layout::create();
    panel->setName(StartupNotice::kNodeName);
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
        // With nothing left, the next step() falls to zero or below and calls dismiss().
        state().left = 0;
    });
    panel->addChild(label);
    return panel;
}

// Every frame: put up the next message, keep the one showing on the running screen, count it down.
void step(float dt) {
    State& s = state();
    auto scene = eng::Director::get().getRunningScene();
    // Without a running scene nothing is taken from the queue and no time is counted.
    if (!scene) return;
    if (!s.panel) {
        if (s.waiting.empty()) return;
        s.panel = makePanel(s.waiting.front());
        s.waiting.pop_front();
        s.left = StartupNotice::kSeconds;
    }
    if (s.panel->getParent() != scene.get()) {
        s.panel->removeFromParent(false);
        scene->addChild(s.panel, zorder::kStartupNotice);
    }
    s.left -= dt;
    if (s.left <= 0) StartupNotice::dismiss();
}

}  // namespace

void StartupNotice::show(const std::string& text) {
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    eng::log("notice: %s", line.c_str());  // what the player read, for a report from the field
    state().waiting.push_back(text);
    auto& scheduler = eng::Director::get().scheduler();
    // One step serves all messages; a second one would count the time down twice a frame.
    if (!scheduler.isScheduled(nullptr, kStepKey))
        scheduler.schedule(nullptr, {}, step, kStepKey, 0, eng::kRepeatForever, 0);
}

bool StartupNotice::showing() { return state().panel != nullptr; }

void StartupNotice::dismiss() {
    State& s = state();
    if (!s.panel) return;
    s.panel->removeFromParent();
    s.panel.reset();
}

}  // namespace app
