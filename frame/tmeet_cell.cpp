// The cells of every list of posts: timeline, home pages, threads, the talk list, detail. A cell
// is built top to bottom from the story entry its code names, its height accumulated on the way,
// then its parts are placed from the top of that height (y grows upwards).
//
// Sections: author · taps · the builder · placing · talk-list marks · picture viewer · the main list
#include <algorithm>
#include <cstdio>

#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/common.hpp"
#include "frame/format_name.hpp"
#include "frame/tl_layout.hpp"
#include "frame/tmeet_text.hpp"
#include "services/open_url.hpp"
#include "state/keys.hpp"
#include "state/node_tags.hpp"
#include "state/story_data.hpp"
#include "state/story_picture.hpp"
#include "state/tmeet_code.hpp"
#include "state/game_texts.hpp"

namespace {

const eng::Color3B kGrey{140, 140, 140};
const eng::Color3B kLinkBlue{32, 153, 254};
const char* const kWhite = "res/white.png";
constexpr int kPartZ = 5;
constexpr float kGaugeRoom = 82;  // the fire gauge's column at the right of a reply thread
constexpr float kTextX = 120;      // where the name row and the post's text start
constexpr float kRightMargin = 10;  // kept free at the right of the date and of every line of text
constexpr float kDateGap = 12;      // at least this between the id and the date
constexpr float kIdGap = 5;         // between the name and the id
// A talk-list preview without Chinese letters is cut to the room twenty Chinese letters take.
constexpr float kPreviewRoom = 440;

float drawnWidth(const eng::Label& label) { return label.getContentSize().width * label.getScale(); }

// The label's text shortened to `room` design points with an ellipsis, when it needs to be.
void shortenTo(eng::Label& label, float room, bool atWord) {
    if (drawnWidth(label) <= room) return;
    label.setString(label.shortenedToFit(std::max(0.f, room) / label.getScale(), "…", atWord));
}

// ---- author

enum class Author { Player, Follower, Mob, Promotion };

// The number in chara is read according to kind: a follower, a mob or a promotion account. For the
// player it is 0, and the name, id and icon come from the store instead.
struct Resolved {
    int chara = 0;
    Author kind = Author::Follower;
};

// Who a post is drawn as. On the talk list every row is the follower's, even the player's reply.
Resolved resolveAuthor(const std::string& code, const eng::Value& entry, bool talkList) {
    int c = state::getCharaId(code);
    // The code alone does not name the mob for every class; where it does not, the story entry's
    // mob_id does.
    int mobId = entry.has("mob_id") ? entry["mob_id"].asInt() : 0;
    switch (state::getClassId(code)) {
    case state::kClassMob: return {c, Author::Mob};
    case state::kClassReply: return talkList ? Resolved{c, Author::Follower} : Resolved{0, Author::Player};
    // A special post is the follower's own unless its entry names a mob.
    case state::kClassSpecial: return entry.has("mob_id") ? Resolved{mobId, Author::Mob} : Resolved{c, Author::Follower};
    case state::kClassEndMob:
    case state::kClassDetailMob: return {mobId, Author::Mob};
    case state::kClassAd: return {c, Author::Promotion};
    default: return {c, Author::Follower};
    }
}

// A transparent touch area: the one-pixel white picture stretched to the size wanted, drawn black
// so that raising its opacity gives a faint dark highlight.
eng::ButtonPtr makeHitArea(eng::Size size) {
    auto hit = eng::Button::create(kWhite);
    eng::Size pic = hit->getContentSize();
    // Only the scale changes, so the button's content size stays that of the picture. An empty
    // picture would mean a division by zero, so it is left unscaled.
    if (pic.width > 0 && pic.height > 0) hit->setScale(size.width / pic.width, size.height / pic.height);
    hit->setOpacity(0);
    hit->setColor(eng::Color3B::black());
    return hit;
}

// ---- taps

void saveTimelineScroll(const Common& screen) {
    // The position is kept in GameManager because the screen that owns the list is about to be
    // replaced. A screen without a list leaves the last saved value alone.
    if (screen.mMainList) GameManager::getInstance()->mTimelineScrollY = screen.mMainList->getInnerContainerPosition().y;
}

// The icon of a follower's or the player's post: their home page or my page.
struct IconTap {
    Common* screen;
    int chara;
    bool player;

    void operator()(eng::Widget*, eng::Widget::TouchEventType type) const {
        if (type != eng::Widget::TouchEventType::Ended) return;
        saveTimelineScroll(*screen);
        auto* gm = GameManager::getInstance();
        // On a home page an icon leads nowhere, though the scroll position has been saved by then.
        if (gm->mScreenType == kScreenHome) return;
        // The player's own icon leaves the current follower as it was.
        if (!player) gm->mFollowerId = chara;
        Common::changeScreen(player ? kScreenMyPage : kScreenHome, eng::Transition::moveInR(0.3f));
    }
};

// The post itself: a talk cell opens the thread, a post with a detail the detail screen, a
// promotion its link. Cells that lead somewhere darken faintly under the finger.
struct CellTap {
    Common* screen;
    eng::Button* hit;  // owned by the cell, which owns this tap
    std::string code, url;
    int chara = 0;
    // More than one flag can be set; ended() tests them in this order and follows the first.
    bool talk = false, detail = false, promotion = false;

    void operator()(eng::Widget*, eng::Widget::TouchEventType type) const {
        using T = eng::Widget::TouchEventType;
        // A promotion is left out: it opens its link without darkening under the finger.
        bool lights = talk || detail;
        if (type == T::Began && lights) hit->setOpacity(30);
        if (type == T::Canceled) {  // the list scrolled
            if (lights) hit->setOpacity(0);
            hit->setVisible(true);
        }
        if (type == T::Ended) ended();
    }

    void ended() const {
        hit->setVisible(false);
        saveTimelineScroll(*screen);
        auto* gm = GameManager::getInstance();
        if (talk) {
            hit->setOpacity(0);
            // reloadTalkList() skips a follower without this flag, so opening the thread from a
            // first post is also what puts the follower on the talk list. It is flushed before the
            // screen changes.
            state::set(*screen->mStore, state::keys::followerAddTalklist(chara), true);
            screen->mStore->flush();
            gm->mFollowerId = chara;
            // Read before changeScreen(), while mScreenType still names the screen the thread is
            // opened from.
            gm->mThreadOriginType = gm->mScreenType;
            Common::changeScreen(kScreenReply, eng::Transition::moveInR(0.3f));
        } else if (detail) {
            hit->setOpacity(0);
            gm->mDetailTmeetCode = code;
            Common::changeScreen(kScreenDetail, eng::Transition::moveInR(0.3f));
        } else if (promotion) {
            hit->setOpacity(0);
            OpenUrl::show(url.c_str());
        }
    }
};

// A post's picture: tinted while pressed, enlarged over the screen when tapped.
struct PictureTap {
    Common* screen;
    eng::Button* picture;  // owned by the cell, which owns this tap
    std::string file;

    void operator()(eng::Widget*, eng::Widget::TouchEventType type) const {
        using T = eng::Widget::TouchEventType;
        if (type == T::Began) picture->setColor({200, 200, 200});
        if (type == T::Canceled) picture->setColor(eng::Color3B::white());
        if (type != T::Ended) return;
        picture->setColor(eng::Color3B::white());
        // The scale the picture has in the cell goes along, so the viewer's picture starts at that
        // size and grows from there.
        screen->showPictureViewer(file, picture->getScale());
    }
};

// ---- the builder

class CellBuilder {
public:
    // A builder serves for one build() only, as the height and the part pointers are not reset.
    // The members are initialised in the order they are declared, and resolveAuthor() needs mEntry
    // and mTalkList, so both must stay declared above mAuthor.
    CellBuilder(Common& screen, const std::string& code)
        : mScreen(screen), mStore(*screen.mStore), mCode(code),
          mTalkList(GameManager::getInstance()->mScreenType == kScreenTalk),
          mWidth(eng::Director::get().getVisibleSize().width),
          mEntry(state::storyEntry(screen.mSettings, code)),
          mAuthor(resolveAuthor(code, mEntry, mTalkList)) {}

    TlLayoutPtr build();

private:
    void addRetweetMark();
    void addIcon();
    void addNameAndId();
    void fitNameRow();
    std::string talkPreviewOf(const std::string& text, size_t chineseCut);
    void addBody();
    void addPicture();
    void addBottomRow();
    void addHitArea();
    void place();
    void addTalkMarks();
    eng::SpritePtr talkStateMark(int f) const;
    void fillRecord();
    std::string iconFrame() const;
    std::string nameText() const;
    std::string idText() const;
    float rightRoom() const;
    float textRight() const;
    eng::LabelPtr greyLabel(const std::string& text, eng::Vec2 anchor);
    bool isTalkCell() const { return mTalkList || state::getClassId(mCode) == state::kClassFirst; }

    Common& mScreen;
    eng::Store& mStore;
    std::string mCode;
    bool mTalkList;
    float mWidth;
    const eng::Value& mEntry;
    Resolved mAuthor;
    TlLayoutPtr mCell;
    float mH = 0;       // the height accumulated so far
    float mRetweet = 0;  // R: room taken by the retweet notice
    // Parts a cell does not have stay null: the mark without a retweet, the name, id and date of a
    // promotion, the picture, the hit area of an ordinary mob tmeet, and the bottom row on the
    // talk list. place() has to test for each of these cases.
    eng::SpritePtr mRetweetMark, mIcon;
    eng::LabelPtr mName, mId, mDate, mBody;
    eng::ButtonPtr mPicture, mCellHit;
    eng::NodePtr mRow;
};

// The add steps run from top to bottom, since each adds its part's height to mH. Positions are
// measured from the top of the finished cell, so place() can only run once mH is final, and the
// talk marks follow it because they read the name's position and the cell's size.
TlLayoutPtr CellBuilder::build() {
    // Counts the cells already in the list; the one being built is not among them, nor are cells
    // built earlier but not yet added.
    int before = mScreen.mMainList ? TlLayout::sumHeights(mScreen.mMainList->getItems()) : 0;
    mCell = TlLayout::create();
    mCell->setContentSize({mWidth, 0});
    mCell->setAnchorPoint({0.5f, 1});
    addRetweetMark();
    addIcon();
    addNameAndId();
    addBody();
    addPicture();
    addBottomRow();
    mCell->setContentSize({mWidth, mH});
    place();
    if (mTalkList) addTalkMarks();
    // With cells of 100.5 and 200.5 in the list, before is 300, and a new cell of 150.5 makes the
    // total 450.5.
    float total = float(before) + mH;
    if (mScreen.mMainList)
        mScreen.mMainList->setInnerContainerSize({mScreen.mMainList->getInnerContainerSize().width, total});
    // Set without a main list too; it is then the height of this cell alone.
    mScreen.mListHeight = total;
    fillRecord();
    return mCell;
}

void CellBuilder::addRetweetMark() {
    if (!mEntry["rt_tmeet"].asBool()) return;
    mRetweetMark = eng::Sprite::createWithSpriteFrameName("rt.png");
    mRetweetMark->setAnchorPoint({0, 1});
    auto notice = mScreen.createWithFont(state::gameText("cell.retweeted"), "res/font.fnt", 22);
    notice->setColor(kGrey);
    notice->setAlignment(eng::TextHAlignment::Left);
    notice->setAnchorPoint({0, 0});
    notice->setPosition(45, -7);
    mRetweetMark->addChild(notice, kPartZ);
    mCell->addChild(mRetweetMark);
    mRetweet = mRetweetMark->getContentSize().height + 10;
    mH = mRetweet;
}

std::string CellBuilder::iconFrame() const {
    if (mTalkList) return formatName("tmitter_icon_%02d.png", mAuthor.chara);
    switch (mAuthor.kind) {
    case Author::Player: return formatName("tmitter_icon_my_%02d.png", state::get(mStore, state::keys::userIcon));
    // Mob ids start at 11 but their pictures at 1: mob 11 uses mobu_icon_01.png.
    case Author::Mob: return formatName("mobu_icon_%02d.png", mAuthor.chara - 10);
    case Author::Promotion: return formatName("vesk_icon_%02d.png", mAuthor.chara);
    default: return formatName("tmitter_icon_%02d.png", mAuthor.chara);
    }
}

void CellBuilder::addIcon() {
    mIcon = eng::Sprite::createWithSpriteFrameName(iconFrame());
    mIcon->setAnchorPoint({0, 1});
    mCell->addChild(mIcon, kPartZ);
    eng::Size size = mIcon->getContentSize();
    eng::Vec2 centre{size.width / 2, size.height / 2};
    if (state::getClassId(mCode) == state::kClassFirst) {
        auto mark = eng::Sprite::createWithSpriteFrameName("tmitter_icon_batch.png");
        mark->setAnchorPoint({0.5f, 0.5f});
        mark->setPosition(centre);
        mIcon->addChild(mark);
    }
    // Mobs and promotions have no page to open, so a tap on their icon is left to the cell.
    if (mAuthor.kind == Author::Mob || mAuthor.kind == Author::Promotion) return;
    auto hit = makeHitArea(size);
    hit->setName("iconHit");
    hit->setAnchorPoint({0.5f, 0.5f});
    hit->setPosition(centre);
    // Icon taps wait for the end of the tutorial; until then a tap falls through to the cell.
    bool ready = state::get(mStore, state::keys::tutorialEnd);
    hit->setTouchEnabled(ready);
    if (ready) hit->addTouchEventListener(IconTap{&mScreen, mAuthor.chara, mAuthor.kind == Author::Player});
    mIcon->addChild(hit);
}

std::string CellBuilder::nameText() const {
    if (mTalkList) return state::followerName(mScreen.mSettings, mAuthor.chara);
    switch (mAuthor.kind) {
    case Author::Player: return state::get(mStore, state::keys::userName);
    case Author::Mob: return state::mobName(mScreen.mSettings, mAuthor.chara);
    // A promotion would end up here as well, but addNameAndId() returns before asking for its
    // name.
    default: return state::followerName(mScreen.mSettings, mAuthor.chara);
    }
}

std::string CellBuilder::idText() const {
    if (mTalkList) return state::followerAccountId(mScreen.mSettings, mAuthor.chara);
    switch (mAuthor.kind) {
    // The stored id has no sign of its own; addBody() puts the same value into the text for [ID]
    // as it is.
    case Author::Player: return "@" + state::get(mStore, state::keys::userId);
    case Author::Mob: return state::mobAccountId(mScreen.mSettings, mAuthor.chara);
    default: return state::followerAccountId(mScreen.mSettings, mAuthor.chara);
    }
}

// Adds the label to the cell at once and leaves only its position to the caller. The anchor
// decides which edge that position fixes: the left one for ids and counts, the right one for the
// date.
eng::LabelPtr CellBuilder::greyLabel(const std::string& text, eng::Vec2 anchor) {
    auto label = mScreen.createWithFont(text, "res/font.fnt", 20);
    label->setColor(kGrey);
    label->setAnchorPoint(anchor);
    mCell->addChild(label, kPartZ);
    return label;
}

void CellBuilder::addNameAndId() {
    if (mAuthor.kind == Author::Promotion) return;
    mName = mScreen.createWithFont(nameText(), "res/font_bold.fnt", 24);
    mName->setAnchorPoint({0, 0});
    mCell->addChild(mName, kPartZ);
    mId = greyLabel(idText(), {0, 0});
    // Follower 7 lives on a day of its own.
    bool seventh = state::getCharaId(mCode) == 7 && mAuthor.kind != Author::Mob;
    mDate = greyLabel(seventh ? "06/02" : state::getTlDate(mCode), {1, 0});
    mDate->setAlignment(eng::TextHAlignment::Right);
    fitNameRow();
    mScreen.setLabelHeight(mName, 24);
    mH += mName->getContentSize().height + 7;
}

// The name and the id stand before the date, on one line: a name too long for both gives up its
// end to an ellipsis, keeping at least half the room; an id too long even then gives up its own.
void CellBuilder::fitNameRow() {
    float dateLeft = mWidth - kRightMargin - rightRoom() - drawnWidth(*mDate);
    float room = dateLeft - kDateGap - kTextX;
    shortenTo(*mName, std::max(room - kIdGap - drawnWidth(*mId), room / 2), false);
    shortenTo(*mId, room - kIdGap - drawnWidth(*mName), false);
}

// The talk list's one-line preview. A Chinese post keeps its first twenty counted letters; any
// other its first line as far as it fits the room, cut after a word. The story's own words say
// which, not the player's name or id filled in.
std::string CellBuilder::talkPreviewOf(const std::string& text, size_t chineseCut) {
    if (hasChineseLetters(mEntry["tmeet"].asString())) return talkPreview(text, chineseCut);
    std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
    float dots = drawnWidth(*mScreen.createWithFont("...", "res/font.fnt", 22));
    mBody->setString(firstLine);
    return mBody->shortenedToFit((kPreviewRoom - dots) / mBody->getScale(), "", true) + "...";
}

void CellBuilder::addBody() {
    std::string text = mEntry["tmeet"].asString();
    text = Common::strReplace(text, "[ID]", state::get(mStore, state::keys::userId));
    text = Common::strReplace(text, "[NAME]", state::get(mStore, state::keys::userName));
    bool promotion = mAuthor.kind == Author::Promotion;
    mBody = mScreen.createWithFont(text, promotion ? "res/font_bold.fnt" : "res/font.fnt", 22);
    TmeetTextMarks marks = walkTmeetText(text);
    for (size_t letter : marks.blueLetters) mBody->setLetterColor(letter, kLinkBlue);
    if (mTalkList) {
        // The preview keeps the letters it shows, with their colours; the dots stay black.
        mBody->setString(talkPreviewOf(text, marks.cut));
        size_t shown = mBody->getStringLength() - 3;
        mBody->clearLetterColors();
        for (size_t letter : marks.blueLetters)
            if (letter < shown) mBody->setLetterColor(letter, kLinkBlue);
    }
    mBody->setMaxLineWidth((textRight() - kTextX) / mBody->getScale());
    mBody->setAlignment(eng::TextHAlignment::Left);
    mBody->setAnchorPoint({0, 0});
    mScreen.setLabelHeight(mBody, 22);
    mCell->addChild(mBody, kPartZ);
    mH += mBody->getContentSize().height;
}

void CellBuilder::addPicture() {
    if (mTalkList || !mEntry.has("image")) return;
    std::string file = state::storyPictureFile(mEntry["image"].asString());
    if (file.empty()) {  // a story that skipped the check: nothing outside the picture folder is read
        eng::log("the picture \"%s\" would leave the picture folder: not shown", mEntry["image"].asString().c_str());
        return;
    }
    // Set here and not in fillRecord(), because only at this point is it certain that a picture is
    // shown.
    mCell->mHasImage = true;
    mPicture = eng::Button::create(file, file, file);
    mPicture->setName("picture");
    mPicture->setAnchorPoint({0, 0});
    float width = mPicture->getContentSize().width;
    // Wide pictures shrink to 400 and smaller ones keep their size: 800 wide gives 0.5, 300 wide
    // stays at 1.
    if (width > 400) mPicture->setScale(400 / width);
    mCell->addChild(mPicture, kPartZ);
    // The content size is the unscaled one, so the height is multiplied by the scale: 300 high at
    // 0.5 adds 150.
    mH += mPicture->getContentSize().height * mPicture->getScale();
    mPicture->addTouchEventListener(PictureTap{&mScreen, mPicture.get(), file});
}

void CellBuilder::addBottomRow() {
    float iconHeight = mIcon->getContentSize().height;
    if (mTalkList) {
        if (mH < iconHeight + 20) mH = iconHeight + 20;
    } else {
        mRow = eng::requireLayout("res/TmRtFav.csb");
        // An empty node stands in for a layout that did not load, so the steps below need no test.
        if (!mRow) mRow = eng::Node::create();
        mRow->setAnchorPoint({0.5f, 0});
        mCell->addChild(mRow, kPartZ);
        float rowHeight = mRow->getContentSize().height;
        // A short post is raised so that the row clears the icon. With an icon of 80 and a row of
        // 30, a height of 75 is below 100 and becomes 80 + 10 + 30 + 10 = 130, while 120 becomes
        // 120 + 30 + 10 = 160.
        mH = mH < iconHeight + 20 ? iconHeight + 10 + rowHeight + 10 : mH + rowHeight + 10;
        // The counts belong to the cell, not to the row, so they are placed from the cell's lower
        // left corner. An entry without the key gets no number, not a 0.
        if (mEntry.has("rt")) greyLabel(std::to_string(mEntry["rt"].asInt()), {0, 0})->setPosition(160, 0);
        if (mEntry.has("fav")) greyLabel(std::to_string(mEntry["fav"].asInt()), {0, 0})->setPosition(262, 0);
    }
    auto line = eng::Sprite::create("line.jpg");
    line->setAnchorPoint({0.5f, 0});
    line->setPosition(mWidth * 0.5f, 0);
    mCell->addChild(line, kPartZ);
    mH += line->getContentSize().height;
    // Ordinary mob tmeets cannot be tapped.
    if (state::getClassId(mCode) != state::kClassMob) addHitArea();
}

// ---- placing

// A reply thread keeps its right edge free for the fire gauge that hangs over the list.
float CellBuilder::rightRoom() const {
    // Taken off both the text's wrap width and the date's position, so that neither runs under the
    // gauge.
    return GameManager::getInstance()->mScreenType == kScreenReply ? kGaugeRoom : 0;
}

// Where the lines of a post end: before the fire gauge's column, or a margin short of the screen's
// edge (a letter's ink may reach a little past its advance).
float CellBuilder::textRight() const { return mWidth - (rightRoom() > 0 ? rightRoom() : kRightMargin); }

void CellBuilder::place() {
    float top = mH;
    mIcon->setPosition(10, top - 10 - mRetweet);
    if (mRetweetMark) mRetweetMark->setPosition(75, top - 10);
    float textX = kTextX, textY;
    if (mAuthor.kind == Author::Promotion) {
        textY = top - mBody->getContentSize().height - 7;
    } else {
        float nameY = top - mName->getContentSize().height - 7 - mRetweet;
        mName->setPosition(textX, nameY);
        mId->setPosition(textX + drawnWidth(*mName) + kIdGap, nameY);
        mDate->setPosition(mWidth - kRightMargin - rightRoom(), nameY);
        textY = nameY - mBody->getContentSize().height;
    }
    mBody->setPosition(textX, textY);
    if (mPicture) mPicture->setPosition(textX, textY - mPicture->getContentSize().height * mPicture->getScale());
    if (mRow) mRow->setPosition(mWidth * 0.5f, 5);
    if (mCellHit) {
        eng::Size pic = mCellHit->getContentSize();
        if (pic.width > 0 && pic.height > 0) mCellHit->setScale(mWidth / pic.width, mH / pic.height);
        mCellHit->setPosition(mWidth * 0.5f, 0);
    }
}

// ---- talk-list marks

// Where the follower's story stands, the first that applies: flaming, cleared, blocked, or
// waiting for the player's answer; null for none.
eng::SpritePtr CellBuilder::talkStateMark(int f) const {
    using namespace state;
    if (get(mStore, keys::followerFireNow(f))) return eng::Sprite::createWithSpriteFrameName("mark_flaming.png");
    if (get(mStore, keys::followerClearNow(f))) return eng::Sprite::createWithSpriteFrameName("mark_clear.png");
    if (get(mStore, keys::followerBlock(f))) return eng::Sprite::createWithSpriteFrameName("mark_block.png");
    // Asked last, so a follower who is flaming, cleared or blocked never gets the badge.
    if (!mScreen.isMenuBadge(f)) return nullptr;
    auto badge = eng::Sprite::createWithSpriteFrameName("batch.png");
    auto bang = eng::Sprite::createWithSpriteFrameName("batch_bikkurimark.png");
    eng::Size s = badge->getContentSize();
    bang->setPosition(s.width / 2, s.height / 2);
    badge->addChild(bang);
    return badge;
}

void CellBuilder::addTalkMarks() {
    int f = mAuthor.chara;
    // Valid only after place(). The name exists because reloadTalkList() makes its rows from
    // thread lines, whose author is a follower and not a promotion.
    float markY = mName->getPositionY() + 5;
    auto flag = [&](const char* on, const char* off, bool set, float x) {
        auto mark = eng::Sprite::createWithSpriteFrameName(set ? on : off);
        mark->setAnchorPoint({0, 0});
        mark->setPosition(x, markY);
        mCell->addChild(mark, kPartZ);
    };
    // Both flags are drawn in every row, lit or unlit. They read followerClear and followerFire,
    // while the state mark reads the separate keys for what is going on now.
    flag("clear_on.png", "clear_off.png", state::get(mStore, state::keys::followerClear(f)), mWidth - 135);
    flag("flamingend_on.png", "flamingend_off.png", state::get(mStore, state::keys::followerFire(f)), mWidth - 105);

    auto mark = talkStateMark(f);
    if (!mark) return;
    mark->setName("talkMark");
    mark->setAnchorPoint({0.5f, 1});
    // The anchor is the mark's top, so it hangs down from 10 above the middle of the cell, centred
    // 40 from the right edge.
    mark->setPosition(mCell->getContentSize().width - 40, mCell->getContentSize().height * 0.5f + 10);
    mCell->addChild(mark, kPartZ);
}

void CellBuilder::fillRecord() {
    mCell->mTmeetCode = mCode;
    // The author as drawn, which can differ from the code's character: a player's reply outside
    // the talk list records 0.
    mCell->mCharaId = mAuthor.chara;
    mCell->mClassId = state::getClassId(mCode);
    mCell->mBranchId = state::getBranchId(mCode);
    mCell->mTmeetIndex = state::getTmeetIndex(mCode);
    // reloadTalkList() orders its rows by this number.
    mCell->mPostSec = int(state::getTmeetPostSec(mCode));
    // sumHeights() reads this when the next cell is built, so it must be the final height,
    // dividing line included.
    mCell->mHeight = mH;
}

void CellBuilder::addHitArea() {
    mCellHit = makeHitArea({mWidth, 1});  // stretched to the cell's height once it is known
    mCellHit->setName("cellHit");
    mCellHit->setAnchorPoint({0.5f, 0});
    // Added without kPartZ, so that it lies beneath the icon's and the picture's own touch areas.
    mCell->addChild(mCellHit);
    CellTap tap{&mScreen, mCellHit.get(), mCode, mEntry["url"].asString(), mAuthor.chara};
    tap.talk = isTalkCell();
    tap.detail = mEntry.has("detail_id");
    tap.promotion = mAuthor.kind == Author::Promotion;
    mCellHit->addTouchEventListener(tap);
}

}  // namespace

// The cell comes back without being added to the list, although the list's inner height already
// counts it; adding it is the caller's part. The screen's store must be set.
std::shared_ptr<TlLayout> Common::getTimeLineCell(std::string code) { return CellBuilder(*this, code).build(); }

// ---- picture viewer

namespace {

// A black panel over the whole window that takes every touch, fading in.
eng::LayoutPtr makeViewerPanel(eng::Size screen) {
    auto panel = eng::Layout::create();
    panel->setName("pictureViewer");
    panel->setContentSize(screen);
    panel->setTouchEnabled(true);
    panel->setAnchorPoint({0, 0});
    panel->setPosition(0, 0);
    panel->setBackgroundColorType(eng::Layout::BackgroundColorType::Solid);
    panel->setBackgroundColor(eng::Color3B::black());
    // The close mark and the picture fade together with the panel because its opacity is passed on
    // to them.
    panel->setCascadeOpacityEnabled(true);
    panel->setOpacity(0);
    panel->runAction(eng::fadeIn(0.1f));
    return panel;
}

// The close mark in the top right corner, with a touch area 20 points wider all round.
void addViewerClose(Common& screen, eng::Layout& panel) {
    eng::Size size = panel.getContentSize();
    auto close = eng::Sprite::createWithSpriteFrameName("img_close.png");
    close->setAnchorPoint({1, 1});
    close->setPosition(size.width - 20, size.height - 20);
    panel.addChild(close);
    eng::Size mark = close->getContentSize();
    // A mark of 40 by 40 gets an area of 80 by 80, centred on the mark because the button is its
    // child.
    auto button = makeHitArea({mark.width + 40, mark.height + 40});
    button->setName("btnCloseViewer");
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(mark.width / 2, mark.height / 2);
    button->setColor(eng::Color3B::white());
    close->addChild(button);
    Common* self = &screen;
    eng::Layout* viewer = &panel;
    button->addClickEventListener([self, viewer](eng::Widget* sender) {
        // A second tap during the fade would start another fade and another removal.
        sender->setEnabled(false);
        // The panel is removed only after the fade, through its tag, so showPictureViewer() must
        // add it under the same one.
        viewer->runAction(eng::sequence({eng::fadeOut(0.15f), eng::callFunc([self] { self->removeChildByTag(tags::kPictureViewer); })}));
    });
}

// The picture grows from its size in the cell to the window's width, or to 900 high when it is
// much taller than wide, and rises a little.
void addViewerPicture(eng::Layout& panel, const std::string& file, float cellScale) {
    eng::Size screen = panel.getContentSize();
    auto picture = eng::Sprite::create(file);
    picture->setScale(cellScale);
    picture->setAnchorPoint({0.5f, 0.5f});
    picture->setPosition(screen.width * 0.5f, screen.height * 0.5f);
    panel.addChild(picture);
    eng::Size size = picture->getContentSize();
    // Without a size there is no scale to work out; the picture stays as it is and the viewer can
    // still be closed.
    if (size.width <= 0 || size.height <= 0) return;
    // In a window 640 wide, a picture of 800 by 600 is within 960 and gets 640 / 800 = 0.8; one of
    // 400 by 800 is above 480 and gets 900 / 800 = 1.125.
    float s = size.height <= size.width * 1.2f ? screen.width / size.width : 900 / size.height;
    picture->runAction(eng::spawn({eng::scaleTo(0.15f, s), eng::moveTo(0.15f, {screen.width * 0.5f, screen.height * 0.5f + 50})}));
}

}  // namespace

void Common::showPictureViewer(const std::string& file, float cellScale) {
    auto panel = makeViewerPanel(eng::Director::get().getVisibleSize());
    addChild(panel, zorder::kPictureViewer, tags::kPictureViewer);
    addViewerClose(*this, *panel);
    addViewerPicture(*panel, file, cellScale);
}

// ---- the main list

void Common::createMainList(float top, float innerHeight) {
    float width = eng::Director::get().getVisibleSize().width;
    mMainList = eng::ListView::create();
    mMainList->setScrollBarEnabled(false);
    // mListVisibleHeight is read here and not passed in, so it must be set before the call.
    mMainList->setContentSize({width, mListVisibleHeight});
    mMainList->setBounceEnabled(true);
    // A solid background at opacity 0: nothing of the screen shows through the list.
    mMainList->setBackgroundColorType(eng::Layout::BackgroundColorType::Solid);
    mMainList->setBackgroundColor({150, 150, 150});
    mMainList->setBackgroundColorOpacity(0);
    mMainList->setInnerContainerSize({width, innerHeight});
    // Anchored at the upper left, so top is the y of the list's upper edge and the list extends
    // downwards from it.
    mMainList->setAnchorPoint({0, 1});
    mMainList->setPosition(0, top);
    addChild(mMainList, zorder::kMainList, tags::kMainList);
}

void Common::createMainListBetweenBars() {
    constexpr float kHeaderHeight = 150, kFooterHeight = 110;  // while a bar has not drawn itself
    eng::Size win = eng::Director::get().getVisibleSize();
    // Without bars a window 1136 high leaves 1136 - 150 - 110 = 876 for the list, with its upper
    // edge at 986.
    float header = mHeader ? mHeader->getContentSize().height : kHeaderHeight;
    float footer = mFooter ? mFooter->getContentSize().height : kFooterHeight;
    mListVisibleHeight = win.height - header - footer;
    // The inner height starts equal to the visible one, so there is nothing to scroll until cells
    // are built.
    createMainList(win.height - header, mListVisibleHeight);
}

// Fits an existing list to the header's present height; bottom is the y where the list ends. With
// a window of 1136, a header of 150 and a bottom of 200, the list's top is 986 and its height 786.
// The inner container's size is not set here, and without a list or a header nothing happens.
void Common::fitMainListUnderHeader(float bottom) {
    if (!mMainList || !mHeader) return;
    eng::Size screen = eng::Director::get().getVisibleSize();
    float top = screen.height - mHeader->getContentSize().height;
    mListVisibleHeight = top - bottom;
    mMainList->setContentSize({screen.width, mListVisibleHeight});
    mMainList->setPosition(0, top);
}
