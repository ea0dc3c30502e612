/*
 * Shows the stored reply thread of the follower in mFollowerId, one list cell per line, and closes
 * it with a reply bar that suits the last line. Until the tutorial has ended, it starts follower
 * 1's thread with a new line instead. The list is filled before the header exists, then fitted
 * under it and scrolled to the end. The follower's flags in the store decide which dialogs and
 * which replay button appear, and the one-time dialog after a flaming ending waits for the
 * transition to finish.
 */
#include "screens/tm_reply_scene.hpp"

#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/tl_layout.hpp"
#include "sound/sounds.hpp"
#include "state/keys.hpp"
#include "state/node_tags.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

using namespace state;

namespace {

constexpr float kHeaderHeight = 116;
constexpr float kClosedBarHeight = 75;  // room left under the list for the closed reply bar
constexpr int kLastFollower = 7;

// Under a thread that has reached its end: the button that plays the ending again.
void replayEnding(Common& screen, int f) {
    auto& store = *screen.mStore;
    auto* gm = GameManager::getInstance();
    auto intoEnding = [gm](int type) {
        // Recorded before the change, while mScreenType still names the screen the replay was
        // started from.
        gm->mEndingReturnType = gm->mScreenType;
        Common::changeScreen(type, eng::Transition::fade(1.0f, eng::Color3B::black()), true);
    };
    // The clear flag is tested first, so it wins if both are set. Follower 7 swaps the two forms:
    // clear opens an ending screen and fire a dialog, while for the others clear opens the dialog
    // and fire the screen.
    if (get(store, keys::followerClearNow(f))) {
        Sounds::playSE(20);
        if (f == kLastFollower) intoEnding(kScreenTrueEnding);
        else screen.createNormalEndDialog(f, false);
    } else if (get(store, keys::followerFireNow(f))) {
        Sounds::playSE(20);
        if (f == kLastFollower) screen.createNormalEndDialog(kLastFollower, false);
        else intoEnding(kScreenFireEnding);
    }
}

TlLayoutPtr makeReplayLine(Common& screen, int f) {
    float width = eng::Director::get().getVisibleSize().width;
    auto line = TlLayout::create();
    line->setContentSize({width, 120});
    line->setAnchorPoint({0.5f, 1});
    auto button = eng::Button::create("button_playback.png", "", "", eng::TextureResType::Plist);
    button->setName("btnPlayback");
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(width / 2, 60);
    // The listener keeps a plain pointer to the screen, so the button must not outlive it.
    Common* self = &screen;
    button->addClickEventListener([self, f](eng::Widget*) { replayEnding(*self, f); });
    line->addChild(button);
    return line;
}

// The reply bar a thread ends with: the choices its last line opens, or closed.
void createBarFor(Common& screen, int f, const std::string& last) {
    // Only a line of the thread class can open choices. Any other class, or a post with no next
    // branch, ends in the closed bar.
    if (getClassId(last) == kClassThread) {
        if (auto b = nextBranchId(threadPost(screen.mSettings, f, getTmeetIndex(last)))) {
            screen.createReplyBar(*b, choiceSet(screen.mSettings, f, *b));
            return;
        }
    }
    screen.createReplyBar();
}

void showThread(Common& screen) {
    int f = GameManager::getInstance()->mFollowerId;
    if (!get(*screen.mStore, keys::followerProfileDialog(f))) screen.createProfileDialog(f);
    std::string last;
    for (int i = 0, n = state::replyLineCount(*screen.mStore, f); i < n; ++i) {
        last = get(*screen.mStore, keys::replyLine(f, i));
        screen.mMainList->pushBackCustomItem(screen.getTimeLineCell(last));
    }
    if (get(*screen.mStore, keys::followerClearNow(f)) || get(*screen.mStore, keys::followerFireNow(f)))
        screen.mMainList->pushBackCustomItem(makeReplayLine(screen, f));
    // A block overrides whatever choices the last line would open: the bar stays closed.
    if (get(*screen.mStore, keys::followerBlock(f))) {
        screen.createGameOverDialog(1);
        screen.createReplyBar();
    } else {
        createBarFor(screen, f, last);
    }
}

// The tutorial: follower 1's first line and its choices, whoever was asked for, and an arrow on
// the bar's open button.
void startTutorial(Common& screen) {
    screen.createProfileDialog(1);
    // Set to 1 because onEnterTransitionDidFinish reads mFollowerId again later.
    GameManager::getInstance()->mFollowerId = 1;
    std::string code = newTmeetCode(eng::Clock::get(), 1, kClassThread, 0, 0);
    appendReplyLine(*screen.mStore, 1, code);
    screen.mStore->flush();
    screen.mMainList->pushBackCustomItem(screen.getTimeLineCell(code));
    createBarFor(screen, 1, code);
    if (screen.mReplyBar) {
        auto arrow = screen.getArrow(180);
        arrow->setPosition(550, 40);
        screen.mReplyBar->addChild(arrow, zorder::kTutorialArrow, tags::kTutorialArrow);
    }
}

}  // namespace

TmReplyScene::~TmReplyScene() = default;

bool TmReplyScene::setup() {
    eng::Size screen = eng::Director::get().getVisibleSize();
    // With a screen 1136 high this leaves 1136 - 116 - 75 = 945 for the list.
    mListVisibleHeight = screen.height - kHeaderHeight - kClosedBarHeight;
    createMainList(screen.height - kHeaderHeight, 0);
    if (get(*mStore, keys::tutorialEnd)) showThread(*this);
    else startTutorial(*this);
    createHeader();
    fitMainListUnderHeader(kClosedBarHeight);  // right under the header as drawn
    createFireGauge();
    // Comes last, since fitting the list under the header can still change its height.
    mMainList->jumpToBottom();
    return true;
}

void TmReplyScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    // Once after a flaming ending has come back here.
    int f = GameManager::getInstance()->mFollowerId;
    // The second flag is set once the dialog is up, so later visits skip it. Follower 7 gets
    // dialog 4, the others 2.
    if (get(*mStore, keys::followerFireNow(f)) && !get(*mStore, keys::followerFireDialog(f))) {
        createGameOverDialog(f == kLastFollower ? 4 : 2);
        set(*mStore, keys::followerFireDialog(f), true);
        mStore->flush();
    }
}
