// Follower 6's mail. The thread is drawn as chat bubbles (getMailCell, frame/mail_cell.cpp): the
// follower's on the left under its icon, the player's on the right in blue. At the end of the story the thread closes with a grey
// notice (normal end) or a replay button (flaming end); the player's last replies of choice set 9
// carry a failure mark while the gauge stays under 60.
//
// Sections: the closing lines · set-up
#include "screens/tm_mail_scene.hpp"

#include <optional>

#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/tl_layout.hpp"
#include "sound/sounds.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"
#include "state/game_texts.hpp"

using namespace state;

namespace {

const eng::Color3B kGrey{140, 140, 140};
constexpr float kHeaderHeight = 116;
constexpr float kClosedBarHeight = 75;  // room left under the list for the closed reply bar

float winWidth() { return eng::Director::get().getVisibleSize().width; }

// ---- the closing lines

TlLayoutPtr makeNoticeLine(Common& screen) {
    auto line = TlLayout::create();
    line->setName("mailNotice");
    line->setContentSize({winWidth(), 70});
    line->setAnchorPoint({0.5f, 1});
    auto label = screen.createWithFont(state::gameText("thread.closed"), "res/font.fnt", 22);
    label->setAlignment(eng::TextHAlignment::Left);
    label->setAnchorPoint({0, 0});
    label->setColor(kGrey);
    screen.setLabelHeight(label, 22);
    label->setPosition(10, 5);
    line->addChild(label);
    return line;
}

TlLayoutPtr makeReplayLine() {
    float width = winWidth();
    auto line = TlLayout::create();
    line->setContentSize({width, 120});
    line->setAnchorPoint({0.5f, 1});
    auto button = eng::Button::create("button_playback.png", "", "", eng::TextureResType::Plist);
    button->setName("btnPlayback");
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(width / 2, 60);
    button->addClickEventListener([](eng::Widget*) {
        Sounds::playSE(20);
        gm().mEndingReturnType = gm().mScreenType;
        Common::changeScreen(kScreenFireEnding, eng::Transition::fade(1.0f, eng::Color3B::black()), true);
    });
    line->addChild(button);
    return line;
}

}  // namespace

TmMailScene::~TmMailScene() = default;

bool TmMailScene::setup() {
    int f = gm().mFollowerId;
    eng::Size win = eng::Director::get().getVisibleSize();
    mListVisibleHeight = win.height - kHeaderHeight - kClosedBarHeight;
    createMainList(win.height - kHeaderHeight, 0);
    createHeader();
    fitMainListUnderHeader(kClosedBarHeight);
    createFireGauge();
    if (!get(*mStore, keys::followerProfileDialog(f))) createProfileDialog(f);
    std::string last;
    for (int i = 0, n = state::replyLineCount(*mStore, f); i < n; ++i) {
        last = get(*mStore, keys::replyLine(f, i));
        if (auto cell = getMailCell(last)) mMainList->pushBackCustomItem(cell);
    }
    if (get(*mStore, keys::followerClearNow(f))) {
        mMainList->pushBackCustomItem(makeNoticeLine(*this));
        mMainList->setInnerContainerSize({mMainList->getInnerContainerSize().width, mListHeight + 70});
        mListHeight += 70;
    } else if (get(*mStore, keys::followerFireNow(f))) {
        mMainList->pushBackCustomItem(makeReplayLine());
    }
    // No block test: a follower 6 at its normal end stands blocked, its thread ending with the player.
    std::optional<int> branch;
    if (getClassId(last) == kClassThread) branch = nextBranchId(threadPost(mSettings, f, getTmeetIndex(last)));
    if (branch) createReplyBar(*branch, choiceSet(mSettings, f, *branch));
    else createReplyBar();
    mMainList->jumpToBottom();
    return true;
}

void TmMailScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    set(*mStore, keys::mailNoticeBadge, false);
    mStore->flush();
    int f = gm().mFollowerId;
    if (get(*mStore, keys::followerFireNow(f)) && !get(*mStore, keys::followerFireDialog(f))) {
        createGameOverDialog(3);
        set(*mStore, keys::followerFireDialog(f), true);
        mStore->flush();
    }
}
