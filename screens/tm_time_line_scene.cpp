/*
 * Shows the stored timeline and, once the transition is over, runs at most one event: the
 * tutorial's first post, follower 6's arrival or the true-end dialog. The bars are created before
 * the list that is set between them. The scroll position lives in GameManager, so it survives the
 * change to another screen and back. During the tutorial the list starts unfilled, and firstTmeet
 * both stores its post and adds the cell.
 */
#include "screens/tm_time_line_scene.hpp"

#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/timeline.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/tl_layout.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

using namespace state;

namespace {
constexpr int kMailFollower = 6;

// Follower 6 opens its thread by mail; the footer's mail tab announces it.
void followerSixArrives(Common& screen) {
    // Returning here leaves followerMysteryNotice set, so the arrival is tried again on the next
    // entry.
    if (threadPost(screen.mSettings, kMailFollower, 0).isNull()) {
        eng::log("follower 6 has no opening post");
        return;
    }
    appendReplyLine(*screen.mStore, kMailFollower, newTmeetCode(eng::Clock::get(), kMailFollower, kClassThread, 0, 0));
    set(*screen.mStore, keys::followerRelease(kMailFollower), true);
    set(*screen.mStore, keys::followerMysteryNotice, false);
    set(*screen.mStore, keys::mailNoticeBadge, true);
    // One flush covers the new line and the three flags, before anything is shown.
    screen.mStore->flush();
    screen.mobFollowerRelease(kMailFollower);
    if (screen.mFooter) {
        if (auto notice = eng::LayoutLoader::loadTimeline("res/Footer.csb")) {
            notice->runOn(screen.mFooter);
            notice->play("notice", false);
        }
    }
    screen.updateFooterBadge(true);
}

}  // namespace

TmTimeLineScene::~TmTimeLineScene() = default;

bool TmTimeLineScene::setup() {
    set(*mStore, keys::timelineBadge, false);  // the player is looking at the timeline
    mStore->flush();
    createHeader();
    createFooter();
    createMainListBetweenBars();
    if (get(*mStore, keys::tutorialEnd)) reloadTimeLine();

    // Back from a home page or a detail view opened from here: the same posts as before.
    auto* gm = GameManager::getInstance();
    // A saved value of -1 means there is no position to restore.
    bool restore = gm->mTimelineScrollY != -1 &&
                   (gm->mPrevScreenType == kScreenDetail || gm->mPrevScreenType == kScreenHome);
    if (restore) {
        mMainList->jumpToTop();
        mMainList->setInnerContainerPosition({mMainList->getInnerContainerPosition().x, gm->mTimelineScrollY});
    } else {
        // Any other way in replaces the old position with the list's starting one.
        gm->mTimelineScrollY = mMainList->getInnerContainerPosition().y;
    }
    return true;
}

void TmTimeLineScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    if (!get(*mStore, keys::tutorialEnd)) {
        firstTmeet();
        createTmeetNotice();
        return;
    }
    // The arrival goes first. It clears its own flag, so a true-end dialog still due appears on a
    // later entry.
    if (get(*mStore, keys::followerMysteryNotice)) {
        followerSixArrives(*this);
    } else if (get(*mStore, keys::showTrueEnd) && !get(*mStore, keys::showTrueEndDialog)) {
        set(*mStore, keys::showTrueEndDialog, true);
        mStore->flush();
        createTrueEndDialog();
    }
}

void TmTimeLineScene::firstTmeet() {
    std::string code = newTmeetCode(eng::Clock::get(), 1, kClassFirst, 0, 0);
    appendTimeLine(*mStore, code);
    mStore->flush();
    mMainList->pushBackCustomItem(getTimeLineCell(code));
}
