// The timeline feed: the once-per-second tick of every screen, the posts it makes, the re-post of
// a first tmeet gone out of sight, the release of mobs and special tmeets, and the rebuild of the
// timeline list from the stored codes.
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/common.hpp"
#include "frame/tl_layout.hpp"
#include "logic/feed_rules.hpp"
#include "logic/reply_waits.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

using namespace state;

namespace {

constexpr int kFeedInterval = 30;  // seconds between two posts
constexpr int kMainListTag = 2000;
constexpr int kHeaderTag = 2001;

// A visible entry at the top of the timeline, dated and timed now.
void postToTimeLine(eng::Store& store, int chara, int classId, int branch, int index) {
    appendTimeLine(store, newTmeetCode(eng::Clock::get(), chara, classId, branch, index));
    store.flush();
}

// A fresh draw among the list's elements; -1 for an empty list.
int drawIndex(const eng::Value& list) {
    if (list.size() == 0) return -1;
    return int(eng::Clock::get().random() % uint32_t(list.size()));
}

// A released follower's post: after its normal end one of its end tmeets, else one of its current
// stage. The author, or 0 when this draw posts nothing.
int postFollowerTmeet(Common& screen) {
    int g = screen.getRamdomFollowerId();
    if (g == 0) return 0;
    if (get(*screen.mStore, keys::followerClearNow(g))) {
        int i = drawIndex(endTmeets(screen.mSettings, g));
        if (i < 0) return 0;  // no tmeets after this follower's end
        postToTimeLine(*screen.mStore, g, kClassEnd, 0, i);
        return g;
    }
    int stage = screen.getCurrentTmeetIndex(g);
    if (stage == -99) return 0;
    int i = drawIndex(tmeetStage(screen.mSettings, g, stage));
    if (i < 0) return 0;
    postToTimeLine(*screen.mStore, g, kClassTmeet, stage, i);
    return g;
}

int postMobTmeet(Common& screen) {
    int m = screen.getRamdomMobFollowerId();
    int i = m ? drawIndex(mobTmeets(screen.mSettings, m)) : -1;
    if (i < 0) return 0;
    postToTimeLine(*screen.mStore, m, kClassMob, 0, i);
    return m;
}

// Promotion accounts are numbered from 1: element i posts as account i + 1.
int postPromotion(Common& screen) {
    int i = drawIndex(adTmeets(screen.mSettings));
    if (i < 0) return 0;
    postToTimeLine(*screen.mStore, i + 1, kClassAd, 0, i);
    return i + 1;
}

}  // namespace

void Common::secCountDown(float) {
    if (!mStore) return;
    if (get(*mStore, keys::tutorialEnd)) {
        int left = get(*mStore, keys::tlTmeetTime);
        if (left - 1 > 0) {
            set(*mStore, keys::tlTmeetTime, left - 1);
        } else {
            set(*mStore, keys::tlTmeetTime, kFeedInterval);
            addTimeLineTmeet();
            addThroughTmeet();
        }
    }
    if (get(*mStore, keys::tutorialEnd)) replyCountDown();
    if (get(*mStore, keys::willEnterForeground)) {
        if (getChildByTag(kHeaderTag)) updateRemainingReply();
        set(*mStore, keys::willEnterForeground, false);
    }
    mStore->flush();
}

void Common::addTimeLineTmeet() {
    logic::FeedKind kind = logic::feedKind(eng::Clock::get().random());
    int author = kind == logic::FeedKind::Follower ? postFollowerTmeet(*this)
                 : kind == logic::FeedKind::Mob    ? postMobTmeet(*this)
                                                   : postPromotion(*this);
    if (author == 0) return;
    auto* gm = GameManager::getInstance();
    if (gm->mScreenType == kScreenTimeline) reloadTimeLine();
    // The home page of a follower who has just posted follows its posts live.
    else if (kind == logic::FeedKind::Follower && gm->mScreenType == kScreenHome && gm->mFollowerId == author)
        reloadHomePage();
}

void Common::addThroughTmeet() {
    int f = logic::throughTmeetFollower(*mStore);
    if (f == 0) return;
    std::string code = newTmeetCode(eng::Clock::get(), f, kClassFirst, 0, 0);
    appendTimeLine(*mStore, code);
    set(*mStore, keys::timelineBadge, true);
    set(*mStore, keys::headerBackBadge, true);
    mStore->flush();
    eng::log("%s:%s 再投稿", followerAccountId(mSettings, f).c_str(), code.c_str());
    updateHeader();
    updateFooterBadge(true);
}

void Common::mobFollowerRelease(int follower) {
    const auto& mobs = logic::releasedMobs(follower);
    for (int m : mobs) set(*mStore, keys::mobFollowerRelease(m), true);
    if (!mobs.empty()) releaseSpecialTmeet(follower);
    mStore->flush();
}

void Common::releaseSpecialTmeet(int follower) {
    const eng::Value& groups = specialGroups(mSettings, follower);
    if (groups.size() == 0) return;
    int last = int(groups.size()) - 1;
    for (size_t i = 0; i < groups[last].size(); ++i)
        appendTimeLine(*mStore, newTmeetCode(eng::Clock::get(), follower, kClassSpecial, last, int(i)));
    mStore->flush();
}

void Common::reloadTimeLine() {
    if (!getChildByTag(kMainListTag) || !mMainList) return;
    mMainList->removeAllItems();
    // Every qualifying entry gets its cell, so up to 30 posts show.
    for (int position : logic::shownTimeLine(*mStore, mSettings))
        if (auto cell = getTimeLineCell(get(*mStore, keys::timeLine(position)))) mMainList->pushBackCustomItem(cell);
}
