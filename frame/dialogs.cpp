// The modal dialogs. Each is one layout file: "bg" (the dimmed background that takes every touch)
// holds "spriteDialog" (the panel) with the texts and buttons, and the file's "show" animation
// brings it in. Every closing button ends in hideDialog.
//
//   frame     loadDialog, showDialog, hideDialog, dialogFileOf
//   endings   the end, clear, game-over and retry dialogs
//   story     profile, tutorial pages, tmeet notice, true end, no mail, message
//   my page   help pages, credits, official account, review request
#include <cstdio>
#include <functional>

#include "engine/layout_loader.hpp"
#include "engine/node_path.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_scroll_view.hpp"
#include "frame/common.hpp"
#include "frame/format_name.hpp"
#include "frame/name_plates.hpp"
#include "services/open_url.hpp"
#include "sound/sounds.hpp"
#include "state/keys.hpp"
#include "state/node_tags.hpp"
#include "state/story_data.hpp"

namespace {


// "res/DialogEnd.csb" -> "DialogEnd"
std::string stemOf(const std::string& file) {
    // Keeps what follows the last slash and drops from ".csb" on. A name with neither passes
    // through unchanged, so "DialogEnd" gives "DialogEnd".
    size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = name.rfind(".csb");
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A null button is skipped, so a layout lacking one still opens, just without that action. The
// handler is moved into the listener and lives as long as the button keeps it.
void onClick(const eng::ButtonPtr& button, std::function<void()> fn) {
    if (button) button->addClickEventListener([fn = std::move(fn)](eng::Widget*) { fn(); });
}

// Null is accepted here too, so the result of a node lookup can be passed straight in.
void show(const eng::NodePtr& node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

// ---------------------------------------------------------------- frame

std::string Common::dialogFileOf(const eng::Node& node) {
    // The inverse of stemOf, with "res/" and ".csb" put back as fixed text: a dialog layout kept
    // in another folder would not be found again from its name. The tag is checked first, so a
    // dialog that has been loaded but not yet added to the screen gives an empty string.
    if (node.getTag() != tags::kDialog || node.getName().empty()) return "";
    return "res/" + node.getName() + ".csb";
}

// First half of opening a dialog: callers load, fill the panel and wire the buttons, then pass the
// result to showDialog. Nothing is on the screen until then, so returning early on null leaves no
// half-built dialog behind. On failure *panel is not written.
eng::NodePtr Common::loadDialog(const std::string& file, eng::NodePtr* panel) {
    auto dialog = eng::requireLayout(file);
    if (!dialog) return nullptr;
    dialog->setName(stemOf(file));  // scripts and tests tell dialogs apart by it
    dialog->setCascadeOpacityEnabled(true);  // the closing fade takes the whole dialog
    positionFillDefference(dialog);
    // Modal: the background takes every touch, whatever the layout says.
    if (auto bg = std::dynamic_pointer_cast<eng::Widget>(eng::requireNode(dialog, "bg"))) {
        bg->setTouchEnabled(true);
        bg->setSwallowTouches(true);
    }
    auto found = eng::findNodeByPath(dialog, "bg/spriteDialog");  // the profile editor has no panel
    // The fallback to the root means that *panel is never null after a successful load, so callers
    // use it unchecked.
    if (panel) *panel = found ? found : dialog;
    return dialog;
}

void Common::showDialog(const eng::NodePtr& dialog) {
    if (!dialog) return;
    // Must come before the timeline is loaded: dialogFileOf recognises a dialog by the tag given
    // here and would otherwise return an empty path, leaving "show" unplayed.
    addChild(dialog, zorder::kDialog, tags::kDialog);
    if (auto timeline = eng::LayoutLoader::loadTimeline(dialogFileOf(*dialog))) {
        timeline->runOn(dialog);
        timeline->play("show", false);
    }
}

// Takes null, so button handlers can pass weak.lock() without a check. The node remains a child of
// the screen until the fade ends; a dialog opened in the same handler therefore shares the tag
// with it for 0.1 s.
void Common::hideDialog(const eng::NodePtr& node) {
    if (!node) return;
    // The action belongs to the node, so a shared pointer inside it would make the node hold
    // itself while the action lives.
    std::weak_ptr<eng::Node> weak = node;
    node->runAction(eng::sequence({eng::fadeOut(0.1f), eng::callFunc([weak] {
                                       if (auto n = weak.lock()) n->removeFromParent(true);
                                   })}));
}

// A dialog with one button that only closes it.
void Common::createClosingDialog(const std::string& file) {
    eng::NodePtr panel;
    auto dialog = loadDialog(file, &panel);
    if (!dialog) return;
    // Weak, because the closure is stored in a button inside this dialog: a shared pointer would
    // form a cycle and keep the dialog alive after its removal. The other dialogs capture it the
    // same way.
    std::weak_ptr<eng::Node> weak = dialog;
    onClick(eng::requireButton(panel, "btnClose"), [this, weak] {
        Sounds::playSE(22);
        hideDialog(weak.lock());
    });
    showDialog(dialog);
}

// A centred label of the story's text in the bitmap font, kept inside the panel's width.
eng::LabelPtr Common::dialogLabel(const std::string& text, int size, float width) {
    auto label = createWithFont(text, "res/font.fnt", size);
    label->setAlignment(eng::TextHAlignment::Center);
    // The wrap width is measured before scaling, so it is divided by the label's scale: at scale
    // 0.5, a drawn width of 400 needs a limit of 800.
    label->setMaxLineWidth(width / label->getScale());
    label->setAnchorPoint({0.5f, 0.5f});
    return label;
}

// ---------------------------------------------------------------- endings

void Common::createNormalEndDialog(int follower, bool retry) {
    // This music belongs to the dialog. Both button handlers call setBgm before moving on, and a
    // new way out of the dialog has to do the same.
    Sounds::playBgm(5, true);
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogEnd.csb", &panel);
    if (!dialog) return;
    eng::Size ps = panel->getContentSize();
    // The end text carries the mark [NAME], filled with the player's stored name before the label
    // is built, so wrapping and scroll height are worked out from the final text.
    std::string text = strReplace(state::normalEndText(mSettings, follower), "[NAME]",
                                  state::get(*mStore, state::keys::userName));
    panel->addChild(endTextView(text, ps));

    std::weak_ptr<eng::Node> weak = dialog;
    auto btnRetry = eng::requireButton(panel, "btnRetry");
    auto btnClose = eng::requireButton(panel, "btnClose");
    if (retry) {
        // Stays set on the screen after this dialog has gone, so that "No" in the retry dialog can
        // tell an answer to an ending from a retry asked for elsewhere.
        mEndDialogRetry = true;
        onClick(btnRetry, [this, weak] {
            setBgm();
            Sounds::playSE(20);
            // The question is opened before this dialog fades, so there is no moment in which the
            // screen below can be touched.
            createRetryDialog();
            hideDialog(weak.lock());
        });
    } else {
        show(btnRetry, false);
        // With the retry button hidden, the remaining button moves to the middle of the panel.
        if (btnClose) btnClose->setPositionX(ps.width * 0.5f);
    }
    onClick(btnClose, [this, weak, follower] {
        Sounds::playSE(22);
        setBgm();
        closeEndDialog(follower, weak.lock());
    });
    showDialog(dialog);
}

// The end text in a scroll view under the panel's top: a short text starts at the top, a long
// one scrolls.
eng::NodePtr Common::endTextView(const std::string& text, eng::Size panel) {
    // The view hangs 25 below the panel's top, so of the 140 taken off the height 115 stay free at
    // the foot.
    const float width = panel.width - 50, height = panel.height - 140;
    auto label = createWithFont(text, "res/font.fnt", 20);
    label->setMaxLineWidth(width / label->getScale());
    label->setAnchorPoint({0, 1});
    float drawn = label->getContentSize().height * label->getScale();
    auto view = eng::ScrollView::create();
    view->setDirection(eng::ScrollView::Direction::Vertical);
    view->setContentSize({width, height});
    view->setBounceEnabled(true);
    view->setBackgroundColorType(eng::Layout::BackgroundColorType::Solid);
    view->setBackgroundColor({128, 128, 128});
    view->setBackgroundColorOpacity(0);
    view->setInnerContainerSize({width, drawn});
    view->setAnchorPoint({0.5f, 1});
    view->setPosition(panel.width * 0.5f, panel.height - 25);
    // The label hangs from its top left corner, and y grows upward. In a view 500 high, a text
    // drawn 300 high is placed at 500 and starts at the view's top; one drawn 800 high is placed
    // at 800, the top of the inner container.
    label->setPosition(0, drawn < height ? height : drawn);
    view->addChild(label);
    return view;
}

// Decides what follows an ending; the order of the branches matters, as a pending end roll wins
// over the follower's own case. Follower 3 closing for the first time is marked as seen and gets
// the clear dialog; the next time the flag is set and the dialog merely fades. The two branches
// that change the screen do not hide the dialog, since it goes with the old scene.
void Common::closeEndDialog(int follower, const eng::NodePtr& dialog) {
    auto seen = state::keys::showNormalEndDialog(follower);
    if (mEndRollPending || (follower == 6 && !state::get(*mStore, state::keys::showEndRoll))) {
        mEndRollPending = false;
        state::set(*mStore, seen, true);
        mStore->flush();
        // Recorded before changeScreen, which makes the end roll the current type; afterwards the
        // screen to return to could no longer be read from mScreenType.
        gm().mEndingReturnType = gm().mScreenType;
        changeScreen(kScreenEndRoll, eng::Transition::fade(1.0f), true);
    } else if (follower <= 5 && !state::get(*mStore, seen)) {
        state::set(*mStore, seen, true);
        mStore->flush();
        createClearDialog();
        hideDialog(dialog);
    } else if (follower == 7 && !state::get(*mStore, seen)) {
        // The seen flag is not written on this path, unlike the two above.
        changeScreen(kScreenReply, eng::Transition::fade(0.5f));
    } else {
        hideDialog(dialog);
    }
}

void Common::createClearDialog() { createClosingDialog("res/DialogClear.csb"); }

void Common::createGameOverDialog(int type) {
    Sounds::playSE(29);
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogGameOver.csb", &panel);
    if (!dialog) return;
    eng::Size ps = panel->getContentSize();
    std::string text = state::gameOverText(mSettings, type);
    // Only type 2 has the current follower's name put into its text; the other types are shown as
    // stored.
    if (type == 2) text = state::formatStoryText(text, state::followerName(mSettings, gm().mFollowerId));
    auto label = dialogLabel(text, 23, ps.width - 60);
    label->setPosition(ps.width * 0.5f, ps.height * 0.5f - 5);
    panel->addChild(label);
    std::weak_ptr<eng::Node> weak = dialog;
    onClick(eng::requireButton(panel, "btnRetry"), [this, weak] {
        Sounds::playSE(20);
        createRetryDialog();
        hideDialog(weak.lock());
    });
    onClick(eng::requireButton(panel, "btnClose"), [this, weak] {
        Sounds::playSE(22);
        hideDialog(weak.lock());
    });
    showDialog(dialog);
}

void Common::createRetryDialog() {
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogRetry.csb", &panel);
    if (!dialog) return;
    // The layout holds both questions; this swaps which one is visible.
    if (gm().mFollowerId == 6) {  // the mail follower has its own question
        show(eng::requireNode(panel, "labelDialog00"), false);
        show(eng::requireNode(panel, "labelDialog02"), true);
    }
    std::weak_ptr<eng::Node> weak = dialog;
    onClick(eng::requireButton(panel, "btnYes"), [this, weak] {
        Sounds::playSE(20);
        // Acts on the follower current at the time of the tap, not the one current when the dialog
        // was opened.
        retryFollower(gm().mFollowerId);
        hideDialog(weak.lock());
    });
    auto btnNo = eng::requireButton(panel, "btnNo");
    std::weak_ptr<eng::Button> weakNo = btnNo;
    onClick(btnNo, [this, weak, weakNo] {
        Sounds::playSE(22);
        answerRetryNo(weak.lock(), weakNo.lock());
    });
    showDialog(dialog);
}

// "No" after an end dialog with a retry is the answer to that end: it goes on as its close would.
void Common::answerRetryNo(const eng::NodePtr& dialog, const std::shared_ptr<eng::Button>& btnNo) {
    // No follower is passed in, so the current one is taken to be the one whose ending was shown.
    int f = gm().mFollowerId;
    auto seen = state::keys::showNormalEndDialog(f);
    if (!mEndDialogRetry) {
        hideDialog(dialog);
    } else if (f == 7 && !state::get(*mStore, seen)) {
        // The dialog stays up while the screen fades over, so the button is disabled to keep a
        // second tap from starting another change.
        if (btnNo) btnNo->setEnabled(false);
        changeScreen(kScreenReply, eng::Transition::fade(0.5f));
    } else if (f <= 5 && !state::get(*mStore, seen)) {
        state::set(*mStore, seen, true);
        mStore->flush();
        // The flag is already stored by now, so a later "No" for the same follower skips this
        // branch and only closes the question.
        createClearDialog();
        hideDialog(dialog);
    } else {
        hideDialog(dialog);
    }
}

// ---------------------------------------------------------------- story

void Common::createProfileDialog(int follower) {
    Sounds::playSE(24);
    // Stored and flushed before the layout is loaded, so the profile counts as shown however the
    // dialog ends.
    state::set(*mStore, state::keys::followerProfileDialog(follower), true);
    mStore->flush();
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogProfile.csb", &panel);
    if (!dialog) return;
    eng::Size ps = panel->getContentSize();
    auto name = frame::namePlate(mSettings, follower);
    name->setAnchorPoint({0.5f, 0.5f});
    name->setPosition(ps.width * 0.5f, ps.height - 30);
    panel->addChild(name);
    auto portrait = eng::Sprite::createWithSpriteFrameName(formatName("chara_%02d.png", follower));
    // Anchored at its top edge, so portraits of different heights all begin 70 below the panel's
    // top, under the name plate centred at 30.
    portrait->setAnchorPoint({0.5f, 1});
    portrait->setPosition(ps.width * 0.5f, ps.height - 70);
    panel->addChild(portrait);
    auto label = dialogLabel(state::profileText(mSettings, follower), 20, ps.width - 60);
    label->setPosition(ps.width * 0.5f, ps.height * 0.5f - 155);
    panel->addChild(label);
    std::weak_ptr<eng::Node> weak = dialog;
    onClick(eng::requireButton(panel, "btnClose"), [this, weak] {
        // Until the tutorial has ended, closing a profile leads into it: this dialog, then the
        // first page, then the second. Once it has ended, the same button only closes.
        if (state::get(*mStore, state::keys::tutorialEnd)) {
            Sounds::playSE(22);
        } else {
            Sounds::playSE(20);
            createTutorial00();
        }
        hideDialog(weak.lock());
    });
    showDialog(dialog);
}

void Common::createTutorial00() {
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogTutorial00.csb", &panel);
    if (!dialog) return;
    std::weak_ptr<eng::Node> weak = dialog;
    onClick(eng::requireButton(panel, "btnClose"), [this, weak] {
        Sounds::playSE(22);
        createTutorial01();
        hideDialog(weak.lock());
    });
    showDialog(dialog);
}

void Common::createTutorial01() { createClosingDialog("res/DialogTutorial01.csb"); }

void Common::createTmeetNotice() {
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogTmeetNotice.csb", &panel);
    if (!dialog) return;
    std::weak_ptr<eng::Node> weak = dialog;
    onClick(eng::requireButton(panel, "btnClose"), [this, weak] {
        Sounds::playSE(22);
        auto arrow = getArrow(0);
        arrow->setPosition(470, eng::Director::get().getVisibleSize().height - 200);
        // Added to the screen and not to the dialog, so the arrow stays after the dialog has faded
        // out.
        addChild(arrow, zorder::kTutorialArrow, tags::kTutorialArrow);
        hideDialog(weak.lock());
    });
    showDialog(dialog);
}

void Common::createTrueEndDialog() { createReviewingDialog("res/DialogTrueEnd.csb"); }
void Common::createReviewDialog() { createReviewingDialog("res/DialogReview.csb"); }

// The true-end and review dialogs: "btnReview" opens the game's page in the app store.
void Common::createReviewingDialog(const std::string& file) {
    eng::NodePtr panel;
    auto dialog = loadDialog(file, &panel);
    if (!dialog) return;
    std::weak_ptr<eng::Node> weak = dialog;
    onClick(eng::requireButton(panel, "btnReview"), [this, weak] {
        Sounds::playSE(20);
        // The store page is chosen by the package name in the settings.
        OpenUrl::showStorePage(state::packageName(mSettings));
        hideDialog(weak.lock());
    });
    onClick(eng::requireButton(panel, "btnClose"), [this, weak] {
        Sounds::playSE(22);
        hideDialog(weak.lock());
    });
    showDialog(dialog);
}

void Common::createNotMailDialog() { createClosingDialog("res/DialogNotMail.csb"); }

void Common::createNormalDialog(const std::string& text, int size) {
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogNormal.csb", &panel);
    if (!dialog) return;
    eng::Size ps = panel->getContentSize();
    auto label = dialogLabel(text, size, ps.width - 60);
    // The spacing is taken for size 25 whatever size the text has, so messages of different sizes
    // keep the same line distance.
    label->setLineHeight(float(getLineHeight(25)));
    label->setPosition(ps.width * 0.5f, ps.height * 0.5f + 43);
    panel->addChild(label);
    std::weak_ptr<eng::Node> weak = dialog;
    onClick(eng::requireButton(panel, "btnClose"), [this, weak] {
        Sounds::playSE(22);
        // After the first end roll this message is all that is left on its screen.
        if (gm().mScreenType == kScreenEndRoll) changeScreen(kScreenTimeline, eng::Transition::fade(0.5f), true);
        else hideDialog(weak.lock());
    });
    showDialog(dialog);
}

// ---------------------------------------------------------------- my page

void Common::createHelpDialog() {
    // The page number outlives the dialog as a member, so it is reset to match page 0, the one
    // made visible below.
    mHelpPage = 0;
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogHelp.csb", &panel);
    if (!dialog) return;
    for (int i = 0; i < 4; ++i) show(eng::requireNode(panel, formatName("spriteHelp%02d", i)), i == 0);
    // If the arrows cannot be loaded the dialog still opens, showing page 0 with its close button.
    if (auto arrows = eng::requireLayout("res/ArrowHelp.csb")) {
        if (auto timeline = eng::LayoutLoader::loadTimeline("res/ArrowHelp.csb")) {
            timeline->runOn(arrows);
            // Looped, unlike a dialog's own "show", so the arrows keep moving while the help is
            // open.
            timeline->play("show", true);
        }
        eng::Size ps = panel->getContentSize();
        arrows->setAnchorPoint({0.5f, 0.5f});
        arrows->setPosition(ps.width * 0.5f, ps.height * 0.5f);
        panel->addChild(arrows);
        show(eng::requireNode(arrows, "spriteLeft"), false);
        show(eng::requireNode(arrows, "spriteRight"), true);
        // The arrow buttons sit inside the panel, so they hold it weakly to avoid a cycle.
        std::weak_ptr<eng::Node> weakPanel = panel;
        onClick(eng::requireButton(arrows, "spriteLeft/btnLeft"), [this, weakPanel] { turnHelpPage(weakPanel.lock(), false); });
        onClick(eng::requireButton(arrows, "spriteRight/btnRight"), [this, weakPanel] { turnHelpPage(weakPanel.lock(), true); });
    }
    std::weak_ptr<eng::Node> weak = dialog;
    onClick(eng::requireButton(panel, "btnClose"), [this, weak] {
        Sounds::playSE(22);
        hideDialog(weak.lock());
    });
    showDialog(dialog);
}

// The arrows walk the pages 0 to 3; the left one is hidden on page 0, the right one on page 3.
void Common::turnHelpPage(const eng::NodePtr& panel, bool right) {
    if (!panel) return;
    Sounds::playSE(20);
    auto page = [&panel](int i) { return eng::requireNode(panel, formatName("spriteHelp%02d", i)); };
    // The old page is hidden before the number changes, and the new one is shown at the end, which
    // leaves exactly one page visible.
    show(page(mHelpPage), false);
    if (right) {
        // Rightward from 0 the pages go 1, 2, then 3 through the else branch, which also hides the
        // right arrow. A further call at 3 stays at 3.
        if (mHelpPage < 2) {
            ++mHelpPage;
            show(eng::requireNode(panel, "spriteLeft"), true);
        } else {
            mHelpPage = 3;
            show(eng::requireNode(panel, "spriteRight"), false);
        }
    } else {
        // Leftward from 3 the pages go 2, 1, then 0 through this branch, which also hides the left
        // arrow. A further call at 0 stays at 0.
        if (mHelpPage < 2) {
            mHelpPage = 0;
            show(eng::requireNode(panel, "spriteLeft"), false);
        } else {
            --mHelpPage;
            show(eng::requireNode(panel, "spriteRight"), true);
        }
    }
    show(page(mHelpPage), true);
}

void Common::createCreditDialog() {
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogCredit.csb", &panel);
    if (!dialog) return;
    wireOfficialAccountDialog(dialog, panel);
    showDialog(dialog);
}

void Common::createOfficelTwitter() {
    eng::NodePtr panel;
    auto dialog = loadDialog("res/DialogTwitter.csb", &panel);
    if (!dialog) return;
    eng::Size ps = panel->getContentSize();
    auto label = dialogLabel(state::dialogText(mSettings, "officel_twitter"), 20, ps.width - 60);
    label->setAnchorPoint({0.5f, 1});
    label->setPosition(ps.width * 0.5f, ps.height * 0.5f - 80);
    panel->addChild(label);
    wireOfficialAccountDialog(dialog, panel);
    showDialog(dialog);
}

// "btnTwitter" opens the official account's page and leaves the dialog open; "btnClose" closes.
void Common::wireOfficialAccountDialog(const eng::NodePtr& dialog, const eng::NodePtr& panel) {
    // Captures nothing, because it neither closes the dialog nor touches the screen.
    onClick(eng::requireButton(panel, "btnTwitter"), [] {
        Sounds::playSE(20);
        OpenUrl::showOfficialAccount();
    });
    std::weak_ptr<eng::Node> weak = dialog;
    onClick(eng::requireButton(panel, "btnClose"), [this, weak] {
        Sounds::playSE(22);
        hideDialog(weak.lock());
    });
}
