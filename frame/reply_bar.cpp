// The reply bar and its choice panel, and the showing of what a pick and an answer did (the rules
// are in logic/reply_engine.cpp): the fire effect, a block, a normal or a flaming end, the
// follower's answer, and the end of the tutorial at the first use of the open button.
#include <algorithm>
#include <cstdio>

#include "engine/action.hpp"
#include "engine/clock.hpp"
#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/particle_system.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_layout.hpp"
#include "engine/ui_list_view.hpp"
#include "engine/ui_progress_bar.hpp"
#include "frame/choice_box.hpp"
#include "frame/common.hpp"
#include "frame/reply_links.hpp"
#include "frame/tl_layout.hpp"
#include "logic/reply_engine.hpp"
#include "services/local_notification.hpp"
#include "services/morvix.hpp"
#include "sound/sounds.hpp"
#include "state/keys.hpp"
#include "state/node_tags.hpp"
#include "state/story_data.hpp"
#include "state/game_texts.hpp"

namespace keys = state::keys;
using state::get;
using state::set;

namespace {

constexpr float kPanelOpenAbove = 100;  // the choice panel is open while it sits higher than this
constexpr float kPanelHeight = 300;     // how much of the list the open panel covers
constexpr float kListSlide = 0.25f;
constexpr float kOutcomeDelay = 1.0f;
constexpr float kGameOverDelay = 3.0f;
const char* const kReplyBarFile = "res/Reply.csb";
const char* const kFont = "res/font.fnt";
const char* const kPlayCategory = "ユーザ情報";
const char* const kPlayAction = "プレイ状況";
const eng::Color3B kWhite{255, 255, 255};

std::string twoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string twoDigitName(const char* prefix, int n, const char* suffix = "") {
    return prefix + twoDigits(n) + suffix;
}

void trackPlay(const std::string& label) { reply_links::trackEvent(kPlayCategory, kPlayAction, label); }

// ---- the reply bar's parts

bool panelIsOpen(const Common& s) { return s.mChoicePanel && s.mChoicePanel->getPositionY() > kPanelOpenAbove; }

// While the end of the list would sit under the open panel, the list moves with the panel, by
// no more than the panel's height.
void slideList(Common& s, bool up) {
    if (!s.mMainList) return;
    float h = s.mMainList->getContentSize().height;
    if (!(s.mListHeight > h - kPanelHeight)) return;
    float d = std::min(kPanelHeight, kPanelHeight - (h - s.mListHeight));
    s.mMainList->runAction(eng::moveBy(kListSlide, {0, up ? d : -d}));
    if (up) s.mMainList->jumpToBottom();
}

// The resend offer is taken back from the header while a pick is made or no choice is due.
void withdrawResendOffer(Common& s) {
    auto header = s.getChildByTag(tags::kHeader);
    if (!header) return;
    auto movie = eng::requireButton(header, "btnMovie");
    if (!movie) return;
    movie->setEnabled(false);
    if (movie->getPositionY() < 50) movie->setPositionY(movie->getPositionY() + 100);
}

void putUpTouchBlocker(Common& s) {
    auto blocker = eng::Layout::create();
    blocker->setContentSize(eng::Director::get().getVisibleSize());
    blocker->setAnchorPoint({0, 0});
    blocker->setPosition(0, 0);
    blocker->setTouchEnabled(true);
    blocker->setName("touchBlocker");
    s.addChild(blocker, zorder::kTouchBlocker, tags::kTouchBlocker);
}

void removeTouchBlocker(Common& s) { s.removeChildByTag(tags::kTouchBlocker); }

// Loads a fresh reply bar into mReplyBar and mChoicePanel, not yet on the screen.
bool loadReplyBar(Common& s) {
    s.mReplyBar = eng::requireLayout(kReplyBarFile);
    if (!s.mReplyBar) {
        s.mChoicePanel.reset();
        return false;
    }
    s.mReplyBar->setAnchorPoint({0.5f, 0});
    s.mReplyBar->setPosition(eng::Director::get().getVisibleSize().width * 0.5f, 0);
    s.mChoicePanel = eng::requireNode(s.mReplyBar, "spriteChoice");
    return true;
}

void putReplyBarOn(Common& s) {
    s.removeChildByTag(tags::kReplyBar);
    s.addChild(s.mReplyBar, zorder::kReplyBar, tags::kReplyBar);
}

// The hint beside a choice: what the pick does to the gauge, or that it makes the follower block.
std::string hintPicture(const eng::Value& choice) {
    bool block = choice.has("block"), end = choice.has("end");
    if (block && !end) return "hint_block.png";
    if (block || end) return "";
    switch (choice["fire_flag"].asInt()) {
    case 0: return "hint_down.png";
    case 1: return "hint_up_02.png";
    case 2: return "hint_up.png";
    default: return "";
    }
}

void dressChoiceButton(Common& s, eng::Button& b, const eng::Value& choice) {
    std::string text = Common::strReplace(choice["choice"].asString(), "[NAME]", get(*s.mStore, keys::userName));
    auto label = s.createWithFont(text, kFont, int(choice_box::kTextSize));
    label->setMaxLineWidth(choice_box::kWidth / label->getScaleX());
    label->setAlignment(eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    s.setLabelHeight(label, choice_box::kTextSize);
    label->setLineHeight(choice_box::kLineHeight);
    label->setAnchorPoint({0.5f, 0.5f});
    eng::Size size = b.getContentSize();
    label->setPosition(size.width * 0.5f, size.height * 0.5f);
    b.addChild(label);
    std::string hint = hintPicture(choice);
    if (hint.empty()) return;
    auto picture = eng::Sprite::createWithSpriteFrameName(hint);
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setPosition(size.width - 30, size.height * 0.5f);
    b.addChild(picture);
}

void bindChoiceButton(Common& s, const std::shared_ptr<eng::Button>& b, int branchId, int position,
                      const eng::Value& choices) {
    Common* self = &s;  // the button lives on the screen, so the screen outlives every touch on it
    std::weak_ptr<eng::Button> weak = b;
    b->addTouchEventListener([self, weak, branchId, position, choices](eng::Widget*, eng::Widget::TouchEventType t) {
        auto button = weak.lock();
        if (!button) return;
        switch (t) {
        case eng::Widget::TouchEventType::Began: button->setColor({100, 100, 100}); break;
        case eng::Widget::TouchEventType::Moved: break;
        case eng::Widget::TouchEventType::Canceled: button->setColor(kWhite); break;
        case eng::Widget::TouchEventType::Ended: self->resolveChoice(button, branchId, position, choices); break;
        }
    });
}

// ---- the outcome of a pick

void appendListCell(Common& s, const std::shared_ptr<TlLayout>& cell) {
    if (!s.mMainList || !cell) return;
    s.mMainList->pushBackCustomItem(cell);
    s.mMainList->jumpToBottom();
}

// The thread's new line as the screen draws it: a mail on the mail screen, a tmeet elsewhere.
void appendLineCell(Common& s, const std::string& code) {
    auto cell = gm().mScreenType == kScreenMail ? reply_links::mailCell(s, code) : s.getTimeLineCell(code);
    appendListCell(s, cell);
}

// Sometimes, after a pick, the header offers to take the reply back for a video. The service
// gives the chance in percent.
void offerResend(Common& s, bool afterBlock) {
    int configured = Morvix::getFrequency("5", afterBlock ? 1 : 0);
    if (!logic::resendOfferComes(eng::Clock::get(), configured, afterBlock)) return;
    s.mVideoAfterBlock = afterBlock;
    reply_links::showHeaderMovie(s);
}

void afterDelay(Common& s, float seconds, std::function<void()> step) {
    s.runAction(eng::sequence({eng::delayTime(seconds), eng::callFunc(std::move(step))}));
}

void goToEnding(int type) {
    gm().mEndingReturnType = gm().mScreenType;
    Common::changeScreen(type, eng::Transition::fade(1.0f, eng::Color3B::black()), true);
}

// The picture flies from the middle of the screen into the gauge, whose bar then moves to the
// gauge the pick has stored already.
void playFireEffect(Common& s, int follower, int position, int fireFlag) {
    eng::Size win = eng::Director::get().getVisibleSize();
    auto picture = eng::Sprite::createWithSpriteFrameName(twoDigitName("effect_", fireFlag + 1, ".png"));
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setPosition(win.width * 0.5f, win.height * 0.5f + 50);
    picture->setScale(0.5f);
    if (fireFlag > 0) {
        if (auto sparks = eng::ParticleSystem::create("particles/fire_reply.plist")) {
            eng::Size size = picture->getContentSize();
            sparks->setPosition(size.width * 0.5f, size.height * 0.55f);
            picture->addChild(sparks, 1);
        }
    }
    s.addChild(picture, zorder::kReplyEffect);
    eng::Vec2 target = picture->getPosition();
    if (auto gauge = s.getChildByTag(tags::kFireGauge)) {
        eng::Size g = gauge->getContentSize();
        target = gauge->getPosition() - eng::Vec2{g.width * 0.5f, g.height * 0.5f};
    }
    Common* self = &s;
    eng::Sprite* raw = picture.get();  // the steps run as the picture's own actions
    picture->runAction(eng::sequence({
        eng::scaleTo(0.1f, 1.0f), eng::delayTime(1.5f),
        eng::callFunc([raw, fireFlag] {
            if (fireFlag >= 0 && fireFlag <= 2) Sounds::playSE(25 + fireFlag);
            raw->runAction(eng::scaleTo(0.5f, 0.2f));
        }),
        eng::moveTo(0.5f, target),
        eng::callFunc([self, raw] {
            raw->removeFromParent();
            self->startFireGaugeAnimation();
            removeTouchBlocker(*self);
            offerResend(*self, false);
        }),
    }));
    trackPlay("フォロワー" + twoDigits(follower) + ":リプライ" + twoDigits(position));
}

// Follower 6 will not be written to again: a grey line says so under the thread.
void appendNoMoreMailLine(Common& s) {
    if (!s.mMainList) return;
    eng::Size win = eng::Director::get().getVisibleSize();
    auto cell = TlLayout::create();
    cell->setContentSize({win.width, 70});
    cell->setAnchorPoint({0.5f, 1});
    cell->mHeight = 70;
    auto label = s.createWithFont(state::gameText("thread.closed"), kFont, 22);
    label->setAlignment(eng::TextHAlignment::Left);
    label->setAnchorPoint({0, 0});
    label->setColor({140, 140, 140});
    s.setLabelHeight(label, 22);
    label->setPosition(10, 5);
    cell->addChild(label);
    s.mMainList->setInnerContainerSize({s.mMainList->getContentSize().width, s.mListHeight + 70});
    s.mListHeight += 70;
    appendListCell(s, cell);
}

// An end: its ending scene after the outcome's delay, or the header's change and the end dialog.
void showEnd(Common& s, int f, const logic::PickOutcome& out) {
    const bool normal = out.kind == logic::PickKind::NormalEnd;
    trackPlay((normal ? "ノーマルエンド_フォロワー" : "炎上_フォロワー") + twoDigits(f));
    if (out.scene != logic::PickScene::None) {
        int type = out.scene == logic::PickScene::TrueEnding ? kScreenTrueEnding : kScreenFireEnding;
        afterDelay(s, kOutcomeDelay, [type] { goToEnding(type); });
        return;
    }
    if (out.headerChanged) s.updateHeader();
    if (out.noMoreMail) appendNoMoreMailLine(s);
    if (!out.endDialog) return;
    Common* self = &s;
    afterDelay(s, kOutcomeDelay, [self, f, retry = out.endDialogRetry, roll = out.endRoll] {
        removeTouchBlocker(*self);
        if (roll) self->mEndRollPending = true;
        self->createNormalEndDialog(f, retry);
    });
}

// The touch blocker stays up after a block: the answer brings the game-over dialog.
void showOutcome(Common& s, int f, int position, const logic::PickOutcome& out) {
    switch (out.kind) {
    case logic::PickKind::Fire: playFireEffect(s, f, position, out.fireFlag); break;
    case logic::PickKind::Block:
        trackPlay("ブロック！フォロワー" + twoDigits(f) + " 選択肢:" + twoDigits(position));
        offerResend(s, true);
        break;
    case logic::PickKind::NormalEnd:
    case logic::PickKind::FlamingEnd: showEnd(s, f, out); break;
    case logic::PickKind::None: break;
    }
}

void closePanelAfterPick(Common& s) {
    auto anim = eng::LayoutLoader::loadTimeline(kReplyBarFile);
    if (!anim || !s.mReplyBar) return;
    if (panelIsOpen(s)) {
        anim->play("hide", false);
        slideList(s, false);
    }
    anim->runOn(s.mReplyBar);
}

void disableReplyBar(Common& s) {
    if (!s.mChoicePanel) return;
    for (int i = 0; i < 3; ++i)
        if (auto b = eng::requireButton(s.mChoicePanel, twoDigitName("btnChoice", i))) b->setEnabled(false);
    if (auto open = eng::requireButton(s.mChoicePanel, "btnOpen")) open->setEnabled(false);
}

}  // namespace

// ---- the reply bar

void Common::createReplyBar(int branchId, const eng::Value& choices) {
    if (!loadReplyBar(*this)) return;
    Common* self = this;
    if (auto open = eng::requireButton(mChoicePanel, "btnOpen")) {
        open->setLeastTouchSize(kFingerTouch);
        open->addClickEventListener([self](eng::Widget*) { self->onReplyOpenTapped(); });
    }
    auto bg = eng::requireNode(mChoicePanel, "spriteBg");
    auto middle = eng::requireNode(bg, "btnChoice01");
    const bool single = choices.size() == 1;
    for (int i = 0; i < 3; ++i) {
        auto b = eng::requireButton(bg, twoDigitName("btnChoice", i));
        if (!b) continue;
        // A set holds one choice (in the middle) or three; of any other size the bar shows what there is.
        if ((single && i > 0) || size_t(i) >= choices.size()) {
            b->setVisible(false);
            continue;
        }
        if (single && middle) b->setPosition(middle->getPosition());
        bindChoiceButton(*this, b, branchId, i, choices);
        dressChoiceButton(*this, *b, choices[i]);
    }
    putReplyBarOn(*this);
}

void Common::createReplyBar() {
    if (!loadReplyBar(*this)) return;
    if (auto open = eng::requireButton(mChoicePanel, "btnOpen")) {
        open->setEnabled(false);
        open->setBright(false);
    }
    putReplyBarOn(*this);
    withdrawResendOffer(*this);
}

void Common::onReplyOpenTapped() {
    Sounds::playSE(20);
    auto anim = eng::LayoutLoader::loadTimeline(kReplyBarFile);
    bool open = panelIsOpen(*this);
    if (anim) anim->play(open ? "hide" : "show", false);
    slideList(*this, !open);
    if (anim && mReplyBar) anim->runOn(mReplyBar);
    if (get(*mStore, keys::tutorialEnd)) return;
    // The first use ever ends the tutorial: follower 1 is out, and followers 2 to 5 join the talk list.
    if (mReplyBar) mReplyBar->removeChildByTag(tags::kTutorialArrow);
    set(*mStore, keys::followerRelease(1), true);
    mobFollowerRelease(1);
    set(*mStore, keys::tutorialEnd, true);
    mStore->flush();
    for (int f = 2; f <= 5; ++f) followerItemRelease(f);
}

bool Common::replyBarIsOpen() const { return panelIsOpen(*this); }

bool Common::openReplyBarQuietly() {
    auto open = mChoicePanel ? eng::requireButton(mChoicePanel, "btnOpen") : nullptr;
    if (!open || !open->isEnabled() || panelIsOpen(*this)) return false;
    auto anim = eng::LayoutLoader::loadTimeline(kReplyBarFile);
    if (anim) anim->play("show", false);
    slideList(*this, true);
    if (anim && mReplyBar) anim->runOn(mReplyBar);
    return true;
}

// ---- the pick

void Common::resolveChoice(const std::shared_ptr<eng::Button>& button, int branchId, int position,
                           const eng::Value& choices) {
    const int f = gm().mFollowerId;
    Sounds::playSE(20);
    withdrawResendOffer(*this);
    putUpTouchBlocker(*this);
    disableReplyBar(*this);
    button->setColor(kWhite);
    closePanelAfterPick(*this);

    // The end goes by the gauge as the player sees it.
    float shown = mFireGauge ? mFireGauge->getPercentage() : get(*mStore, keys::followerFireGauge(f));
    const logic::PickOutcome out =
        logic::resolvePick(*mStore, mSettings, eng::Clock::get(), f, branchId, position, choices[position], shown);
    // The answer will come after a wait: the moment to ask for leave to announce it.
    if (out.waitSet && get(*mStore, keys::noticeOn)) LocalNotification::offer(false);
    updateRemainingReply();
    if (out.released) reply_links::showFollowerRelease(*this, out.released);
    appendLineCell(*this, out.line);
    showOutcome(*this, f, position, out);
}

// ---- the answer

void Common::addReplyTmeet(int f) {
    const logic::AnswerOutcome out = logic::addAnswer(*mStore, mSettings, eng::Clock::get(), f);
    if (!out.owed) {
        eng::log("follower %d owes no answer", f);
        return;
    }
    const int type = gm().mScreenType;
    const bool here = f == gm().mFollowerId;
    auto offerNext = [this, &out, f] {
        if (out.nextBranch) createReplyBar(*out.nextBranch, state::choiceSet(mSettings, f, *out.nextBranch));
        else createReplyBar();
    };
    if ((type == kScreenReply || type == kScreenMail) && !here) {
        set(*mStore, keys::headerBackBadge, true);
        mStore->flush();
    } else if (type == kScreenReply) {
        appendListCell(*this, getTimeLineCell(out.line));
        if (out.block) {
            Common* self = this;
            afterDelay(*this, kGameOverDelay, [self] {
                removeTouchBlocker(*self);
                self->createGameOverDialog(0);
            });
        } else {
            offerNext();
        }
    } else if (type == kScreenMail) {
        appendListCell(*this, reply_links::mailCell(*this, out.line));
        offerNext();
    } else if (type == kScreenTimeline) {
        reloadTimeLine();
    } else if (type == kScreenTalk) {
        reloadTalkList();
    }
    if (f == 6 && type != kScreenMail) {
        set(*mStore, keys::mailNoticeBadge, true);
        mStore->flush();
    }
    updateHeader();
    updateFooterBadge(true);
}

// ---- counts

int Common::getReplyNumber(int f) { return logic::replyNumber(*mStore, f); }

int Common::getCurrentTmeetIndex(int f) { return logic::currentTmeetIndex(*mStore, f); }
// Replies are never rationed, so the speed gauge always shows full.
void Common::updateRemainingReply() {
    auto header = getChildByTag(tags::kHeader);
    if (!header) return;
    auto status = eng::requireNode(header, "spriteStatus");
    if (!status) return;
    status->removeChildByTag(tags::kReplyStatus);
    eng::Size s = status->getContentSize();
    auto frame = eng::Sprite::createWithSpriteFrameName("sokudo_gauge_frame.png");
    frame->setAnchorPoint({1, 0.5f});
    frame->setPosition(s.width - 10, s.height * 0.5f + 2);
    status->addChild(frame, 3, tags::kReplyStatus);
    eng::Size f = frame->getContentSize();
    auto bar = eng::ProgressBar::create(eng::Sprite::createWithSpriteFrameName("sokudo_gauge.png"));
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(100);
    bar->setAnchorPoint({0.5f, 0.5f});
    bar->setPosition(f.width * 0.5f, f.height * 0.5f);
    frame->addChild(bar);
    auto unlimited = eng::Sprite::createWithSpriteFrameName("mi_fi.png");
    unlimited->setAnchorPoint({0.5f, 0.5f});
    unlimited->setPosition(f.width * 0.5f, f.height * 0.5f);
    frame->addChild(unlimited, 3, tags::kReplyStatus);
}
