// The fire gauge of the current follower: its node and its bar, which walks a point a step to the
// gauge the rules have stored (logic/follower_outcomes.cpp).
#include "engine/layout_loader.hpp"
#include "engine/node_path.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_progress_bar.hpp"
#include "frame/common.hpp"
#include "logic/follower_outcomes.hpp"
#include "state/keys.hpp"
#include "state/node_tags.hpp"

namespace keys = state::keys;
using state::get;

namespace {

constexpr float kGaugeStep = 0.05f;  // one percent per step: 20 percent a second
constexpr float kGaugeFirstStep = 0.1f;
const char* const kGaugeAnimation = "updateFireGagueAnimation";

}  // namespace

void Common::updateFireGauge(int fireFlag) {
    moveFireGauge(fireFlag);
    mStore->flush();
    startFireGaugeAnimation();
}

void Common::moveFireGauge(int fireFlag) { logic::moveFireGauge(*mStore, gm().mFollowerId, fireFlag); }

void Common::startFireGaugeAnimation() {
    Common* self = this;
    schedule([self](float dt) { self->updateFireGagueAnimation(dt); }, kGaugeAnimation, kGaugeStep,
             eng::kRepeatForever, kGaugeFirstStep);
}

void Common::updateFireGagueAnimation(float) {
    // The bar rests on the whole number, so that the end test reads the gauge it shows.
    int target = int(get(*mStore, keys::followerFireGauge(gm().mFollowerId)));
    if (!mFireGauge || mFireGauge->getPercentage() == target) {
        unschedule(kGaugeAnimation);
        return;
    }
    mFireGauge->setPercentage(logic::fireGaugeStep(mFireGauge->getPercentage(), float(target)));
}

void Common::createFireGauge() {
    float g = get(*mStore, keys::followerFireGauge(gm().mFollowerId));
    auto root = eng::requireLayout("res/FireGauge.csb");
    if (!root) return;
    auto bg = eng::requireNode(root, "gaugeBg");
    if (!bg) bg = root;
    mFireGauge = eng::ProgressBar::create(eng::Sprite::createWithSpriteFrameName("gauge_on.png"));
    mFireGauge->setMidpoint({0, 0});
    mFireGauge->setBarChangeRate({0, 1});
    mFireGauge->setPercentage(g);
    mFireGauge->setAnchorPoint({0.5f, 0.5f});
    eng::Size size = bg->getContentSize();
    mFireGauge->setPosition(size.width * 0.5f, size.height * 0.5f);
    bg->addChild(mFireGauge);
    eng::Size win = eng::Director::get().getVisibleSize();
    root->setAnchorPoint({1, 1});
    root->setPosition(win.width - 10, win.height - 145);
    removeChildByTag(tags::kFireGauge);
    addChild(root, zorder::kFireGauge, tags::kFireGauge);
}
