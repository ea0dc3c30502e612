// The header and footer every in-game screen shares, their buttons and the badges.
//
//   header    createHeader, updateHeader, the back, retry and share buttons
//   footer    createFooter, the five tabs and where they lead
//   badges    updateFooterBadge and the counts behind it
#include <cstdio>

#include "engine/director.hpp"
#include "engine/layout_loader.hpp"
#include "engine/node_path.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "frame/common.hpp"
#include "frame/name_plates.hpp"
#include "services/app_share.hpp"
#include "sound/sounds.hpp"
#include "state/keys.hpp"
#include "state/node_tags.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

namespace {

// One duration serves both the back slides and the footer slides, so a change here alters both.
constexpr float kSlide = 0.3f;
// createHeader takes the mail's title from this follower, while onFooterTab and its release check
// write the same 6 out as a literal. The two have to stay equal, or the title would name a
// different follower than the thread that opens.
constexpr int kMailFollower = 6;

// A null node is skipped, so createHeader can pass on the result of a lookup without testing it
// first.
void show(const eng::NodePtr& node, bool visible) {
    if (node) node->setVisible(visible);
}

// The title picture of each screen type with a header; empty for none (a thread's title is laid
// out from the story: threadTitle).
std::string titlePicture(int screen) {
    switch (screen) {
    case kScreenTimeline: return "name_timeline.png";
    case kScreenTalk: return "name_kaiwalist.png";
    case kScreenNews:
    case kScreenNewsDetail: return "name_news.png";
    case kScreenDetail: return "name_tubuyaki.png";
    default: return "";
    }
}

// The footer tab that marks a section; the home page marks the section it was reached from.
const char* sectionTab(int screen, int prev) {
    // With screen kScreenHome and prev kScreenTalk the switch runs on kScreenTalk and gives
    // "btnTalk". If prev is itself kScreenHome no case matches, and the null result leaves all
    // five tabs undimmed.
    switch (screen == kScreenHome ? prev : screen) {
    case kScreenTimeline:
    case kScreenDetail: return "btnTimeline";
    case kScreenReply:
    case kScreenTalk: return "btnTalk";
    case kScreenNews:
    case kScreenNewsDetail: return "btnNews";
    case kScreenMail: return "btnMail";
    case kScreenMyPage: return "btnMypage";
    default: return nullptr;
    }
}

int currentScreen() { return GameManager::getInstance()->mScreenType; }

}  // namespace

// ---------------------------------------------------------------- header

void Common::createHeader() {
    // The back badge only shows when its flag is raised while the thread is already showing.
    state::set(*mStore, state::keys::headerBackBadge, false);
    mStore->flush();
    // Without a layout mHeader stays null and no kHeader child is added. The later users test for
    // one or the other, so the screen then simply runs without a header.
    mHeader = eng::requireLayout("res/Header.csb");
    if (!mHeader) return;
    eng::Size win = eng::Director::get().getVisibleSize();
    mHeader->setAnchorPoint({0.5f, 1});
    mHeader->setPosition(win.width * 0.5f, win.height);
    addChild(mHeader, zorder::kHeaderFooter, tags::kHeader);
    // Called once the header is a child of the screen, the same condition secCountDown checks
    // before it makes this call.
    updateRemainingReply();

    int screen = currentScreen();
    auto head = eng::requireNode(mHeader, "spriteHead");
    // My Page hides the whole head bar, and with it the title and the back, retry and share
    // holders, so there is nothing further to wire and the method ends here.
    if (screen == kScreenMyPage) {
        show(head, false);
        show(eng::requireNode(mHeader, "btnMovie"), false);
        return;
    }
    if (!head) return;
    auto back = eng::requireNode(head, "spriteBack");
    auto retry = eng::requireNode(head, "spriteRetry");
    auto share = eng::requireNode(head, "spriteShare");
    std::string title = titlePicture(screen);
    // A thread's title carries the follower's name, so it is laid out from the story.
    eng::NodePtr threadName;
    // A reply thread is titled after the follower currently open, the mail after its fixed one.
    // The other screens leave threadName null and rely on titlePicture, whose result is empty for
    // both thread types, so a head never gets two titles.
    if (screen == kScreenReply) threadName = frame::threadTitle(mSettings, GameManager::getInstance()->mFollowerId);
    if (screen == kScreenMail) threadName = frame::threadTitle(mSettings, kMailFollower);
    if (threadName) {
        threadName->setAnchorPoint({0.5f, 0.5f});
        threadName->setPosition(head->getContentSize().width * 0.5f, head->getContentSize().height * 0.5f);
        head->addChild(threadName);
    }
    if (!title.empty()) {
        auto picture = eng::Sprite::createWithSpriteFrameName(title);
        picture->setAnchorPoint({0.5f, 0.5f});
        picture->setPosition(head->getContentSize().width * 0.5f, head->getContentSize().height * 0.5f);
        head->addChild(picture);
    }
    Common* self = this;
    // Wires one button of the head. The listener keeps its own copy of fn, because the parameter
    // is gone by the time a tap arrives. A button missing from the layout is left out and the rest
    // of the header still works.
    auto onTap = [](const eng::NodePtr& holder, const char* name, std::function<void()> fn) {
        auto b = eng::requireButton(holder, name);
        if (!b) return;
        b->setLeastTouchSize(kFingerTouch);
        b->addClickEventListener([fn](eng::Widget*) { fn(); });
    };
    switch (screen) {
    case kScreenTimeline: onTap(share, "btnShare", [self] { self->onHeaderShare(); }); break;
    case kScreenReply:
    case kScreenMail: {
        int f = GameManager::getInstance()->mFollowerId;
        // Retry is offered when the thread opens on a story already cleared or fired. A story that
        // ends while the reply thread is showing is handled by updateHeader, which reads the
        // separate "Now" keys.
        if (state::get(*mStore, state::keys::followerClear(f)) || state::get(*mStore, state::keys::followerFire(f))) {
            show(retry, true);
            onTap(retry, "btnRetry", [self] { self->tapHeaderRetry(); });
        }
        show(back, true);
        show(share, false);
        onTap(back, "btnBack", [self] { self->onHeaderBack(); });
        break;
    }
    // The talk list and the news list are top-level tabs, so they have no way back and nothing to
    // share. headerBackMove has no case for them either.
    case kScreenTalk:
    case kScreenNews:
        show(back, false);
        show(share, false);
        break;
    case kScreenNewsDetail:
    case kScreenDetail:
        show(back, true);
        show(share, false);
        onTap(back, "btnBack", [self] { self->onHeaderBack(); });
        break;
    default: break;
    }
}

// Brings a header already on screen up to date with the store; addThroughTmeet calls it after a
// re-post. The retry button and the back badge concern the reply thread alone, but the badge flag
// is cleared on any screen that has a header.
void Common::updateHeader() {
    if (!getChildByTag(tags::kHeader)) return;
    if (currentScreen() == kScreenReply && mHeader) {
        int f = GameManager::getInstance()->mFollowerId;
        if (state::get(*mStore, state::keys::followerClearNow(f)) ||
            state::get(*mStore, state::keys::followerFireNow(f))) {
            auto retry = eng::requireNode(mHeader, "spriteHead/spriteRetry");
            show(retry, true);
            Common* self = this;
            if (auto b = eng::requireButton(retry, "btnRetry")) b->addClickEventListener([self](eng::Widget*) { self->tapHeaderRetry(); });
        }
        if (state::get(*mStore, state::keys::headerBackBadge)) {
            Sounds::playSE(28);
            auto badge = eng::Sprite::createWithSpriteFrameName("batch.png");
            badge->setAnchorPoint({0.5f, 1});
            badge->setPosition(60, 55);
            auto mark = eng::Sprite::createWithSpriteFrameName("batch_bikkurimark.png");
            mark->setPosition(badge->getContentSize().width * 0.5f, badge->getContentSize().height * 0.5f);
            badge->addChild(mark);
            // The earlier badge goes before the new one is added, so raising the flag repeatedly
            // leaves one badge on the header instead of a growing stack.
            mHeader->removeChildByTag(tags::kBackBadge);
            mHeader->addChild(badge, 3, tags::kBackBadge);
        }
    }
    // Cleared outside the screen test on purpose of order: the badge above has already read it. A
    // flag raised on another screen is dropped here and does not turn up later in a thread.
    state::set(*mStore, state::keys::headerBackBadge, false);
    mStore->flush();
}

void Common::tapHeaderRetry() {
    Sounds::playSE(20);
    createRetryDialog();
}

void Common::onHeaderShare() {
    Sounds::playSE(20);
    // The text is a temporary that lives until this call returns, so the pointer handed over is
    // good for the duration of the call and no longer.
    ext::AppShare::showShareDialog(state::shareText(mSettings).c_str(), 0, "shareimg.jpg");
}

// Serves both the header's back button and goBack, so the tutorial lock holds for either route. A
// negative type means there is no move, and the sound waits for that test so that a refused press
// stays silent.
void Common::onHeaderBack() {
    if (!state::get(*mStore, state::keys::tutorialEnd)) return;
    ScreenMove move = headerBackMove(currentScreen(), GameManager::getInstance()->mThreadOriginType);
    if (move.type < 0) return;
    Sounds::playSE(21);
    changeScreen(move.type, move.transition);
}

namespace {

// The node named `name` under `root` that a tap would reach now, searched from the top.
eng::NodePtr shownNamed(const eng::NodePtr& root, const std::string& name) {
    // A hidden node ends the search of its whole subtree, so a button inside a hidden panel is not
    // found. Children are walked from last to first, which finds the later one when two share a
    // name. The root must not be null.
    if (!root->isShownOnScreen()) return nullptr;
    if (root->getName() == name) return root;
    auto& children = root->getChildren();
    for (auto c = children.rbegin(); c != children.rend(); ++c)
        if (auto found = shownNamed(*c, name)) return found;
    return nullptr;
}

// A tap at the middle of the node, as a finger's: what covers it takes the tap instead.
void tapMiddle(const eng::Node& node) {
    // A box starting at x 100 with width 40 is tapped at x 120. Began and ended use the same
    // point, in that order, so that the touch handling sees a complete press without a drag.
    auto box = node.getWorldBoundingBox();
    eng::Vec2 middle{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
    auto& touches = eng::Director::get().touches();
    touches.began(middle);
    touches.ended(middle);
}

}  // namespace

// Answers a back request with the first thing that applies: an open dialog or picture viewer, then
// the header's back button, then a home page's own. Nothing happens while touches are disabled,
// which keeps a second screen change from starting during the first.
void Common::goBack() {
    if (!eng::Director::get().touches().enabled()) return;  // a screen is coming in
    eng::NodePtr top;
    // Each match overwrites the one before, so with several open the last in child order is the
    // one to close.
    for (auto& c : getChildren())
        if ((c->getTag() == tags::kDialog || c->getTag() == tags::kPictureViewer) && c->isShownOnScreen()) top = c;
    if (top) {
        auto close = shownNamed(top, top->getTag() == tags::kPictureViewer ? "btnCloseViewer" : "btnClose");
        if (close) tapMiddle(*close);
        // Returns even if no close button was found: a dialog that cannot be closed absorbs the
        // request, and the screen beneath it does not move.
        return;
    }
    auto back = mHeader ? eng::findNodeByPath(mHeader, "spriteHead/spriteBack") : nullptr;
    // Hidden holders count as no back button: createHeader hides spriteBack on the talk and news
    // lists, and its parent on My Page.
    if (back && back->isShownOnScreen()) return onHeaderBack();
    if (auto homeBack = shownNamed(shared_from_this(), "btnHomeBack")) tapMiddle(*homeBack);  // a home page's own
}

// The thread knows the timeline and the talk list; a thread opened from a home page or a tmeet
// detail goes back there, and anything else falls back on the timeline so the player is never
// stuck. The mail also returns to a tmeet detail it was opened from.
Common::ScreenMove Common::headerBackMove(int screen, int origin) {
    // The result depends on the two arguments alone. For example, a reply thread with origin
    // kScreenHome slides back to the home page, while one with origin kScreenNews is not in its
    // list and goes to the timeline.
    auto slide = [](int type) { return ScreenMove{type, eng::Transition::slideInL(kSlide)}; };
    switch (screen) {
    case kScreenReply:
        switch (origin) {
        case kScreenTimeline:
        case kScreenTalk:
        case kScreenHome:
        case kScreenDetail: return slide(origin);
        default: return slide(kScreenTimeline);
        }
    case kScreenMail:
        switch (origin) {
        case kScreenTimeline:
        case kScreenHome:
        case kScreenTalk:
        case kScreenNews:
        case kScreenMyPage:
        case kScreenDetail: return slide(origin);
        // The mail opened from a news article returns to the news list, not to the article.
        case kScreenNewsDetail: return slide(kScreenNews);
        default: return slide(kScreenTimeline);
        }
    case kScreenNewsDetail: return slide(kScreenNews);
    case kScreenDetail: return slide(kScreenTimeline);
    default: return {};
    }
}

// ---------------------------------------------------------------- footer

void Common::createFooter() {
    mFooter = eng::requireLayout("res/Footer.csb");
    if (!mFooter) return;
    eng::Size win = eng::Director::get().getVisibleSize();
    mFooter->setAnchorPoint({0.5f, 0});
    mFooter->setPosition(win.width * 0.5f, 0);
    auto menu = eng::requireNode(mFooter, "spriteMenu");
    mBtnTimeline = eng::requireButton(menu, "btnTimeline");
    mBtnTalk = eng::requireButton(menu, "btnTalk");
    mBtnNews = eng::requireButton(menu, "btnNews");
    mBtnMail = eng::requireButton(menu, "btnMail");
    mBtnMypage = eng::requireButton(menu, "btnMypage");
    Common* self = this;
    const std::pair<eng::ButtonPtr, FooterTab> tabs[] = {
        {mBtnTimeline, FooterTab::Timeline}, {mBtnTalk, FooterTab::Talk}, {mBtnNews, FooterTab::News},
        {mBtnMail, FooterTab::Mail},         {mBtnMypage, FooterTab::Mypage}};
    // The tab is copied into the listener under a new name because a structured binding cannot be
    // captured directly before C++20. Buttons the layout lacks are skipped.
    for (const auto& [button, tab] : tabs)
        if (button) button->addClickEventListener([self, tab = tab](eng::Widget*) { self->onFooterTab(tab); });
    // Dimming marks the current section through setBright and leaves the tap listener in place;
    // whether a tap on it leads anywhere is decided by footerTabMove.
    if (const char* dimmed = sectionTab(currentScreen(), GameManager::getInstance()->mPrevScreenType))
        if (auto b = eng::requireButton(menu, dimmed)) b->setBright(false);
    addChild(mFooter, zorder::kHeaderFooter, tags::kFooter);
    // Has to follow addChild, since updateFooterBadge looks the footer up by tag and returns if it
    // is absent. Passing false keeps a newly built screen from sounding for badges that were
    // already due.
    updateFooterBadge(false);
}

// The result can be null when the layout lacked that button, so callers test it. The return after
// the switch covers a value outside the enum.
std::shared_ptr<eng::Button> Common::footerButton(FooterTab tab) const {
    switch (tab) {
    case FooterTab::Timeline: return mBtnTimeline;
    case FooterTab::Talk: return mBtnTalk;
    case FooterTab::News: return mBtnNews;
    case FooterTab::Mail: return mBtnMail;
    case FooterTab::Mypage: return mBtnMypage;
    }
    return nullptr;
}

void Common::onFooterTab(FooterTab tab) {
    auto* gm = GameManager::getInstance();
    auto button = footerButton(tab);
    // Captures the local button by reference, which is fine while it is called within onFooterTab;
    // it must not be stored in a listener.
    auto leave = [&button] {
        if (button) button->setEnabled(false);  // a second tap cannot start a second change
        Sounds::playSE(21);
    };
    // Mail is handled ahead of the tutorial test, so once follower 6 is released it opens even
    // before the tutorial has ended. Until then the tap brings up a dialog and the screen stays.
    if (tab == FooterTab::Mail) {
        if (!state::get(*mStore, state::keys::followerRelease(6))) {
            Sounds::playSE(23);
            createNotMailDialog();
            return;
        }
        leave();
        // The follower and the origin are set before changeScreen because the new header and its
        // back button read them. mScreenType still names the screen being left. Tapped on the mail
        // itself, it records kScreenMail as origin, which headerBackMove sends to the timeline.
        gm->mFollowerId = 6;
        gm->mThreadOriginType = gm->mScreenType;
        ScreenMove move = footerTabMove(tab, gm->mScreenType, gm->mPrevScreenType);
        changeScreen(move.type, move.transition);
        return;
    }
    if (!state::get(*mStore, state::keys::tutorialEnd)) return;
    ScreenMove move = footerTabMove(tab, gm->mScreenType, gm->mPrevScreenType);
    bool alwaysLeaves = tab == FooterTab::Timeline || tab == FooterTab::Talk;
    if (!alwaysLeaves && move.type < 0) return;  // its own screen: not even a sound
    leave();
    if (move.type >= 0) changeScreen(move.type, move.transition);
}

// Picks the target from the current screen and the one before it, without touching any state. A
// move of none tells onFooterTab not to change the screen; a slide from the left marks a return,
// and a jump has no transition.
Common::ScreenMove Common::footerTabMove(FooterTab tab, int screen, int prev) {
    const ScreenMove none{};
    auto jump = [](int type) { return ScreenMove{type, eng::Transition::none()}; };
    auto slideBack = [](int type) { return ScreenMove{type, eng::Transition::slideInL(kSlide)}; };
    switch (tab) {
    case FooterTab::Timeline:
        if (prev != kScreenTimeline) return jump(kScreenTimeline);  // on the timeline too: rebuilt
        if (screen == kScreenTimeline) return none;
        // A home page reached from the timeline slides back to it; from any other screen the
        // timeline is jumped to.
        return screen == kScreenHome ? slideBack(kScreenTimeline) : jump(kScreenTimeline);
    case FooterTab::Talk:
        if (prev == kScreenReply) {
            if (screen == kScreenTalk) return none;
            // Having come from a thread, the Talk tab returns to that thread instead of the list:
            // with prev kScreenReply, a home page slides back to kScreenReply. The timeline is the
            // exception and jumps to the list.
            return screen == kScreenTimeline ? jump(kScreenTalk) : slideBack(kScreenReply);
        }
        if (prev == kScreenTalk) {
            if (screen == kScreenTalk) return none;
            return screen == kScreenHome ? slideBack(kScreenTalk) : jump(kScreenTalk);
        }
        // Reached with any other previous screen, even when the talk list is showing, in which
        // case the list is opened again.
        return jump(kScreenTalk);
    case FooterTab::News: return screen == kScreenNews ? none : jump(kScreenNews);
    case FooterTab::Mail: return {kScreenMail, eng::Transition::slideInR(kSlide)};
    case FooterTab::Mypage: return screen == kScreenMyPage ? none : jump(kScreenMyPage);
    }
    return none;
}

// ---------------------------------------------------------------- badges

void Common::drawMenuBadge(const eng::ButtonPtr& button, int count, float dx) {
    // Draws the number when count is positive and an exclamation mark otherwise; the timeline and
    // mail tabs pass 0 to get the mark.
    if (!button) return;
    auto badge = eng::Sprite::createWithSpriteFrameName("batch.png");
    eng::Size bs = badge->getContentSize();
    if (count > 0) {
        auto label = createWithFont(std::to_string(count), "res/font.fnt", 18);
        label->setColor(eng::Color3B::white());
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(bs.width * 0.5f, bs.height * 0.5f - 2);
        badge->addChild(label);
    } else {
        auto mark = eng::Sprite::createWithSpriteFrameName("batch_bikkurimark.png");
        mark->setPosition(bs.width * 0.5f, bs.height * 0.5f);
        badge->addChild(mark);
    }
    // Clears the button's children so that a redraw replaces the old badge. Anything else attached
    // to the button would be removed too.
    button->removeAllChildren();
    eng::Size size = button->getContentSize();
    // Placed by the top right corner: a button of 100 by 80 with dx 5 puts the badge at 105, 73.
    badge->setPosition(size.width + dx, size.height - 7);
    button->addChild(badge);
}

// Draws the badges that are due from the store. The timeline and mail flags count as seen when
// their own screen is showing, so there they are cleared and saved instead of drawn. Talk and news
// have no such flag; their counts are worked out afresh on each call.
void Common::updateFooterBadge(bool sound) {
    if (!getChildByTag(tags::kFooter)) return;
    int screen = currentScreen();
    bool drawn = false;
    if (state::get(*mStore, state::keys::timelineBadge)) {
        if (screen == kScreenTimeline) {
            state::set(*mStore, state::keys::timelineBadge, false);
            mStore->flush();
        } else {
            drawMenuBadge(mBtnTimeline, 0, 0);
            drawn = true;
        }
    }
    if (int n = getTalkMenuBadgeCount(); n > 0) {
        drawMenuBadge(mBtnTalk, n, 5);
        drawn = true;
    }
    if (int n = getNewsMenuBadgeCount(); n > 0) {
        drawMenuBadge(mBtnNews, n, 10);
        drawn = true;
    }
    if (state::get(*mStore, state::keys::mailNoticeBadge)) {
        if (screen == kScreenMail) {
            state::set(*mStore, state::keys::mailNoticeBadge, false);
            mStore->flush();
        } else {
            drawMenuBadge(mBtnMail, 0, 0);
            drawn = true;
        }
    }
    // One sound however many badges were drawn. It tells that some badge is standing, not that one
    // is new, so a caller passes true only for an event worth announcing.
    if (sound && drawn) Sounds::playSE(28);
}

int Common::getTalkMenuBadgeCount() {
    int n = 0;
    // Counts threads, not lines: a follower with several unanswered lines adds one.
    for (int f = 1; f <= 7; ++f) n += isMenuBadge(f);
    return n;
}

int Common::getNewsMenuBadgeCount() {
    int n = 0;
    // A fired follower counts until its news has been shown; with three fired and one of them
    // shown the badge reads 2.
    for (int f = 1; f <= 6; ++f)
        n += state::get(*mStore, state::keys::followerFire(f)) && !state::get(*mStore, state::keys::followerShowNews(f));
    return n;
}

// The follower spoke last in a thread the player has, and nothing has closed it.
bool Common::isMenuBadge(int follower) {
    namespace k = state::keys;
    const eng::Store& s = *mStore;
    if (!state::get(s, k::followerRelease(follower)) || !state::get(s, k::followerAddTalklist(follower))) return false;
    // A thread that is blocked, cleared or fired no longer waits for the player, so its last line
    // is not looked at.
    if (state::get(s, k::followerBlock(follower)) || state::get(s, k::followerClearNow(follower)) ||
        state::get(s, k::followerFireNow(follower)))
        return false;
    // With no line yet this reads the key of line -1, which is never written.
    int last = state::replyLineCount(s, follower) - 1;
    return state::getClassId(state::get(s, k::replyLine(follower, last))) == state::kClassThread;
}
