// The showing of a follower's releases, the restart of its story and the taking back of a reply;
// the rules are in logic/follower_outcomes.cpp.
#include "engine/clock.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/common.hpp"
#include "frame/reply_links.hpp"
#include "frame/tl_layout.hpp"
#include "logic/follower_outcomes.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"

namespace keys = state::keys;
using state::get;

namespace {

constexpr float kHeaderHeight = 150;  // when the screen has no header node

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

// ---- releases

void Common::followerRelease(int branchId) {
    int d = logic::releaseChain(*mStore, eng::Clock::get(), gm().mFollowerId, branchId);
    if (d != 0) reply_links::showFollowerRelease(*this, d);
}

// No first tmeet on the timeline: the follower turns up in the talk list instead.
void Common::followerItemRelease(int f) {
    if (logic::releaseOutOfTurn(*mStore, eng::Clock::get(), f)) reply_links::showFollowerRelease(*this, f);
}

// ---- the ways back

void Common::retryFollower(int f) {
    logic::restartStory(*mStore, mSettings, eng::Clock::get(), f);
    mStore->flush();
    gm().mFollowerId = f;
    int type = gm().mScreenType;
    if (type == kScreenReply || type == kScreenMail)
        changeScreen(type, eng::Transition::fade(1.0f, eng::Color3B::black()), true);
}

void Common::retryFollowerReply(int f) {
    const logic::TakeBack back = logic::takeBackReply(*mStore, mSettings, f);
    if (!back.taken) return;
    mStore->flush();
    if (back.branch) createReplyBar(*back.branch, state::choiceSet(mSettings, f, *back.branch));
    rebuildThread(*this, f, back.kept);
    reply_links::movieRetryDialog(*this);
}

bool Common::isScorvane(const std::string& code) { return state::isScorvane(*mStore, mSettings, code); }
