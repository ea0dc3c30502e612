// The timeline feed as the screen shows it: the once-per-second tick of every screen, its posts
// and re-posts with the lists and badges they refresh, the release of mobs and special tmeets, and
// the rebuild of the timeline list. The rules are logic/feed_rules.hpp's.
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/common.hpp"
#include "frame/tl_layout.hpp"
#include "logic/feed_rules.hpp"
#include "state/keys.hpp"
#include "state/node_tags.hpp"
#include "state/story_data.hpp"

namespace {


}  // namespace

void Common::secCountDown(float) {
    if (!mStore) return;
    logic::FeedTick tick = logic::feedTick(*mStore);
    if (tick.post) {
        addTimeLineTmeet();
        addThroughTmeet();
    }
    if (tick.countWaits) replyCountDown();
    if (logic::takeForegroundReturn(*mStore) && getChildByTag(tags::kHeader)) updateRemainingReply();
    mStore->flush();
}

void Common::addTimeLineTmeet() {
    logic::FeedPost post = logic::addTimeLineTmeet(*mStore, mSettings, eng::Clock::get(),
                                                   [this](int f) { return getCurrentTmeetIndex(f); });
    if (post.author == 0) return;
    auto* gm = GameManager::getInstance();
    if (gm->mScreenType == kScreenTimeline) reloadTimeLine();
    // The home page of a follower who has just posted follows its posts live.
    else if (post.kind == logic::FeedKind::Follower && gm->mScreenType == kScreenHome && gm->mFollowerId == post.author)
        reloadHomePage();
}

void Common::addThroughTmeet() {
    logic::ThroughTmeet repost = logic::addThroughTmeet(*mStore, eng::Clock::get());
    if (repost.follower == 0) return;
    eng::log("%s:%s 再投稿", state::followerAccountId(mSettings, repost.follower).c_str(), repost.code.c_str());
    updateHeader();
    updateFooterBadge(true);
}

void Common::mobFollowerRelease(int follower) {
    logic::mobFollowerRelease(*mStore, mSettings, eng::Clock::get(), follower);
}

void Common::releaseSpecialTmeet(int follower) {
    logic::releaseSpecialTmeet(*mStore, mSettings, eng::Clock::get(), follower);
}

void Common::reloadTimeLine() {
    if (!getChildByTag(tags::kMainList) || !mMainList) return;
    mMainList->removeAllItems();
    // Every qualifying entry gets its cell, so up to 30 posts show.
    for (int position : logic::shownTimeLine(*mStore, mSettings))
        if (auto cell = getTimeLineCell(state::get(*mStore, state::keys::timeLine(position))))
            mMainList->pushBackCustomItem(cell);
}
