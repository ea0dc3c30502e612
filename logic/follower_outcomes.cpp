// The life of a story follower beyond one reply: releases, the fire gauge and its bar, the
// restart of a story and the taking back of the last reply.
#include <algorithm>

#include "engine/clock.hpp"
#include "engine/layout_loader.hpp"
#include "engine/node_path.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_list_view.hpp"
#include "engine/ui_progress_bar.hpp"
#include "frame/common.hpp"
#include "frame/tl_layout.hpp"
#include "logic/reply_links.hpp"
#include "state/keys.hpp"
#include "state/story_routes.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

namespace keys = state::keys;
using state::get;
using state::set;

namespace {

constexpr int kFireGaugeTag = 2004;
constexpr int kFireGaugeZ = 10;
constexpr float kGaugeStep = 0.05f;       // one percent per step: 20 percent a second
constexpr float kGaugeFirstStep = 0.1f;
constexpr float kHeaderHeight = 150;      // when the screen has no header node
const char* const kGaugeAnimation = "updateFireGagueAnimation";

GameManager& gm() { return *GameManager::getInstance(); }

// Reaching its release branch in one follower's story brings the next follower onto the timeline.
int chainReleaseOf(int follower, int branchId) {
    int release = state::releaseBranchOf(follower);
    return release >= 0 && release == branchId ? follower + 1 : 0;
}

// The follower's opening line of the thread: the first answer of the story.
std::string firstLine(int follower) {
    return state::newTmeetCode(eng::Clock::get(), follower, state::kClassThread, 0, 0);
}

// An answer's special tmeets leave the timeline: for each, the newest entry of the follower with
// that tmeet number is withdrawn in place (view flag 0, everything else kept).
void withdrawSpecialTmeets(eng::Store& store, int follower, const eng::Value& answer) {
    if (!answer.has("special_id")) return;
    int id = answer["special_id"].asInt(), count = answer["special_count"].asInt();
    int entries = state::timeLineCount(store);
    for (int j = 0; j < count; ++j) {
        std::string wanted = state::buildTmeetNo(follower, state::kClassSpecial, id, j);
        for (int k = entries - 1; k >= 0; --k) {
            std::string code = get(store, keys::timeLine(k));
            if (state::getCharaId(code) != follower || state::getTmeetNo(code) != wanted) continue;
            set(store, keys::timeLine(k), state::withdrawnCode(code));
            break;
        }
    }
}

// The thread drawn again from its first `lines` lines, from the top of the list.
void rebuildThread(Common& s, int follower, int lines) {
    if (!s.mMainList) return;
    // The list hangs right under the header as drawn, as the screen placed it.
    float header = s.mHeader ? s.mHeader->getContentSize().height : kHeaderHeight;
    s.mMainList->setPositionY(eng::Director::get().getVisibleSize().height - header);
    s.mMainList->removeAllItems();
    s.mListHeight = 0;
    const bool mail = gm().mScreenType == kScreenMail;
    for (int i = 0; i < lines; ++i) {
        std::string code = get(*s.mStore, keys::replyLine(follower, i));
        s.mMainList->pushBackCustomItem(mail ? reply_links::mailCell(s, code) : s.getTimeLineCell(code));
    }
    s.mMainList->jumpToBottom();
}

}  // namespace

// ---- the fire gauge

void Common::updateFireGauge(int fireFlag) {
    moveFireGauge(fireFlag);
    mStore->flush();
    startFireGaugeAnimation();
}

void Common::moveFireGauge(int fireFlag) {
    const int f = gm().mFollowerId;
    double stored = state::nextFireGauge(get(*mStore, keys::followerFireGauge(f)), fireFlag);
    set(*mStore, keys::followerFireGauge(f), float(stored));
}

void Common::startFireGaugeAnimation() {
    Common* self = this;
    schedule([self](float dt) { self->updateFireGagueAnimation(dt); }, kGaugeAnimation, kGaugeStep,
             eng::kRepeatForever, kGaugeFirstStep);
}

void Common::updateFireGagueAnimation(float) {
    int target = int(get(*mStore, keys::followerFireGauge(gm().mFollowerId)));
    if (!mFireGauge) {
        unschedule(kGaugeAnimation);
        return;
    }
    // A point a step; the last step may be shorter, so that a story's start gauge with a fraction
    // (12.5) still lands on the whole number stored after the first choice instead of swinging
    // around it, which would also make the end test read a gauge half a point off.
    float shown = mFireGauge->getPercentage();
    if (shown == target) {
        unschedule(kGaugeAnimation);
        return;
    }
    mFireGauge->setPercentage(shown + std::clamp(target - shown, -1.0f, 1.0f));
}

void Common::createFireGauge() {
    float g = get(*mStore, keys::followerFireGauge(gm().mFollowerId));
    auto root = eng::LayoutLoader::load("res/FireGauge.csb");
    if (!root) return;
    auto bg = eng::findNodeByPath(root, "gaugeBg");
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
    removeChildByTag(kFireGaugeTag);
    addChild(root, kFireGaugeZ, kFireGaugeTag);
}

// ---- releases

void Common::followerRelease(int branchId) {
    int d = chainReleaseOf(gm().mFollowerId, branchId);
    if (d == 0 || get(*mStore, keys::followerRelease(d))) return;
    state::appendReplyLine(*mStore, d, firstLine(d));
    state::appendTimeLine(*mStore, state::newTmeetCode(eng::Clock::get(), d, state::kClassFirst, 0, 0));
    set(*mStore, keys::followerRelease(d), true);
    mobFollowerRelease(d);
    set(*mStore, keys::timelineBadge, true);
    mStore->flush();
    set(*mStore, keys::headerBackBadge, true);
    mStore->flush();
    updateHeader();
    updateFooterBadge(true);
}

// No first tmeet on the timeline: the follower turns up in the talk list instead.
void Common::followerItemRelease(int f) {
    if (f == 0 || get(*mStore, keys::followerAddTalklist(f))) return;
    set(*mStore, keys::replyLine(f, 0), firstLine(f));
    set(*mStore, keys::replyLineIndex(f), 1);
    set(*mStore, keys::followerRelease(f), true);
    mobFollowerRelease(f);
    set(*mStore, keys::timelineBadge, true);
    set(*mStore, keys::followerAddTalklist(f), true);
    set(*mStore, keys::headerBackBadge, true);
    updateHeader();
    updateFooterBadge(true);
    mStore->flush();
}

// ---- the ways back

// The records of past ends, the release, the wait and the timeline stay; the follower's posts up
// to this second no longer show on the timeline.
void Common::retryFollower(int f) {
    set(*mStore, keys::followerBlock(f), false);
    set(*mStore, keys::followerClearNow(f), false);
    set(*mStore, keys::followerFireNow(f), false);
    set(*mStore, keys::followerFireGauge(f), state::startGauge(mSettings, f));
    state::restartReplyList(*mStore, f);
    set(*mStore, keys::followerInitTime(f), int(eng::Clock::get().now()));
    mStore->flush();
    gm().mFollowerId = f;
    int type = gm().mScreenType;
    if (type == kScreenReply || type == kScreenMail)
        changeScreen(type, eng::Transition::fade(1.0f, eng::Color3B::black()), true);
}

// The lines taken back stay in the store past the new count until the next reply overwrites them;
// the gauge keeps what the taken-back pick did.
void Common::retryFollowerReply(int f) {
    int n = state::replyLineCount(*mStore, f);
    std::string last = get(*mStore, keys::replyLine(f, n - 1));
    const bool answered = state::getClassId(last) != state::kClassReply;  // then the answer goes too
    const int kept = answered ? n - 2 : n - 1;
    if (kept < 1) return;  // nothing but the opening line: no reply to take back
    if (answered) withdrawSpecialTmeets(*mStore, f, state::threadPost(mSettings, f, state::getTmeetIndex(last)));
    set(*mStore, keys::replyLineIndex(f), kept);
    set(*mStore, keys::followerBlock(f), false);
    mStore->flush();

    std::string opened = get(*mStore, keys::replyLine(f, kept - 1));  // the line the reply answered
    auto branch = state::nextBranchId(state::threadPost(mSettings, f, state::getTmeetIndex(opened)));
    if (branch) createReplyBar(*branch, state::choiceSet(mSettings, f, *branch));
    rebuildThread(*this, f, kept);
    reply_links::movieRetryDialog(*this);
}

bool Common::isScorvane(const std::string& code) { return state::isScorvane(*mStore, mSettings, code); }
