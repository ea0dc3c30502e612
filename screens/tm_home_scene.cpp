// A follower's home page. The page is one list: the cover, the profile panel, then the
// follower's own posts newest first, or in their place a notice (blocked, or nothing to show).
// Scrolling down pins a strip of the cover under the top edge and shrinks the icon.
//
// Sections: set-up and back · the profile panel · the page · the posts · scrolling
#include "screens/tm_home_scene.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "engine/action.hpp"
#include "engine/node_path.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/format_name.hpp"
#include "frame/tl_layout.hpp"
#include "sound/sounds.hpp"
#include "state/keys.hpp"
#include "state/node_tags.hpp"
#include "state/story_data.hpp"
#include "state/time_line_index.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"
#include "state/game_texts.hpp"

using namespace state;

namespace {

const eng::Color3B kGrey{140, 140, 140};
constexpr float kPanelHeight = 250;
constexpr float kPinAfter = 102;  // how far down the page the cover strip gets pinned
constexpr float kPinnedStrip = 74;
constexpr int kMaxTimelinePosts = 30;
constexpr int kLastFollower = 7;
constexpr int kMailFollower = 6;
const char* const kIconName = "homeIcon";

eng::Size winSize() { return eng::Director::get().getVisibleSize(); }

eng::LayoutPtr whitePanel(eng::Size size) {
    auto panel = eng::Layout::create();
    panel->setContentSize(size);
    panel->setBackgroundColorType(eng::Layout::BackgroundColorType::Solid);
    panel->setBackgroundColor(eng::Color3B::white());
    return panel;
}

// ---- set-up and back

// The screens the back arrow returns to; from anywhere else it does nothing.
bool returnsTo(int type) {
    return type == kScreenTimeline || type == kScreenReply || type == kScreenTalk || type == kScreenMail ||
           type == kScreenDetail;
}

void addBackControl(Common& screen) {
    eng::Size win = winSize();
    auto arrow = eng::Sprite::createWithSpriteFrameName("return_home.png");
    arrow->setColor(eng::Color3B::white());
    arrow->setAnchorPoint({0, 1});
    arrow->setPosition(15, win.height - 15);
    screen.addChild(arrow, zorder::kHomeBack);
    // A tap area a little larger than the arrow.
    eng::Size size = arrow->getContentSize();
    auto hit = eng::Button::create("res/white.png", "res/white.png");
    eng::Size pic = hit->getContentSize();
    if (pic.width > 0 && pic.height > 0) hit->setScale((size.width + 20) / pic.width, (size.height + 25) / pic.height);
    hit->setName("btnHomeBack");
    hit->setAnchorPoint({0.5f, 0.5f});
    hit->setPosition(size.width / 2, size.height / 2);
    hit->setOpacity(0);
    hit->addClickEventListener([](eng::Widget*) {
        int target = gm().mPrevScreenType;
        if (returnsTo(target)) Common::changeScreen(target, eng::Transition::slideInL(0.3f));
    });
    arrow->addChild(hit);
}

// ---- the profile panel

void intoEnding(int type) {
    gm().mEndingReturnType = gm().mScreenType;
    Common::changeScreen(type, eng::Transition::fade(1.0f, eng::Color3B::black()), true);
}

// Follower 7's endings are the other way round: its normal end is the true ending.
void replayNormalEnd(Common& screen, int f) {
    Sounds::playSE(20);
    if (f == kLastFollower) intoEnding(kScreenTrueEnding);
    else screen.createNormalEndDialog(f, false);
}

void replayFlamingEnd(Common& screen, int f) {
    Sounds::playSE(20);
    if (f == kLastFollower) screen.createNormalEndDialog(kLastFollower, false);
    else intoEnding(kScreenFireEnding);
}

// An ending the player has not reached yet shows its lock and takes no tap, but is not dimmed.
eng::ButtonPtr endingButton(const char* picture, const char* lock, const char* name, bool reached) {
    auto button = eng::Button::create(picture, "", "", eng::TextureResType::Plist);
    button->setName(name);
    if (reached) return button;
    button->setEnabled(false);
    button->setBright(true);
    auto padlock = eng::Sprite::createWithSpriteFrameName(lock);
    padlock->setName("lock");
    padlock->setAnchorPoint({0, 0});
    padlock->setPosition(0, 0);
    button->addChild(padlock);
    return button;
}

// The parts of the profile panel that rise with a long profile text.
struct ProfileParts {
    eng::LayoutPtr panel;
    std::vector<eng::NodePtr> raised;
    eng::LabelPtr name, id;
};

void addEndingButtons(Common& screen, ProfileParts& parts, int f) {
    auto& store = *screen.mStore;
    float top = kPanelHeight - 15;
    auto normal = endingButton("button_nomalend.png", "button_nomalend_lock.png", "btnNormalEnd",
                               get(store, keys::followerClear(f)));
    normal->setAnchorPoint({1, 1});
    normal->setPosition(435, top);
    Common* self = &screen;
    normal->addClickEventListener([self, f](eng::Widget*) { replayNormalEnd(*self, f); });
    auto flaming = endingButton("button_enzyouend.png", "button_enzyouend_lock.png", "btnFlamingEnd",
                                get(store, keys::followerFire(f)));
    flaming->setAnchorPoint({0, 1});
    flaming->setPosition(normal->getPositionX() + 10, top);
    flaming->addClickEventListener([self, f](eng::Widget*) { replayFlamingEnd(*self, f); });
    for (auto& b : {normal, flaming}) {
        parts.panel->addChild(b);
        parts.raised.push_back(b);
    }
}

void addNameAndId(Common& screen, ProfileParts& parts, int f, float iconY) {
    parts.name = screen.createWithFont(followerName(screen.mSettings, f), "res/font_bold.fnt", 30);
    parts.name->setName("homeName");
    parts.name->setAlignment(eng::TextHAlignment::Left, eng::TextVAlignment::Bottom);
    parts.name->setAnchorPoint({0, 0});
    parts.name->setPosition(20, iconY - 65);
    parts.name->setLineHeight(float(screen.getLineHeight(31)));
    parts.panel->addChild(parts.name);
    parts.raised.push_back(parts.name);
    eng::Vec2 at = parts.name->getPosition();
    // Follower 2 keeps a padlock beside the name once its story has ended.
    if (f == 2 && get(*screen.mStore, keys::followerClearNow(2))) {
        auto lock = eng::Sprite::createWithSpriteFrameName("lock_home.png");
        lock->setName("homeLock");
        lock->setAnchorPoint({0, 0});
        lock->setPosition(at.x + parts.name->getContentSize().width * 0.6f + 10, at.y + 2);
        parts.panel->addChild(lock);
        parts.raised.push_back(lock);
    }
    parts.id = screen.createWithFont(followerAccountId(screen.mSettings, f), "res/font.fnt", 22);
    parts.id->setName("homeId");
    parts.id->setAnchorPoint({0, 1});
    parts.id->setPosition(at.x, at.y - 10);
    parts.id->setLineHeight(float(screen.getLineHeight(23)));
    parts.id->setColor(kGrey);
    parts.panel->addChild(parts.id);
    parts.raised.push_back(parts.id);
}

ProfileParts makeProfilePanel(Common& screen, int f) {
    ProfileParts parts;
    parts.panel = whitePanel({winSize().width, kPanelHeight});
    parts.panel->setName("homeProfilePanel");
    auto icon = eng::Sprite::createWithSpriteFrameName(formatName("home_icon_%02d.png", f));
    icon->setName(kIconName);
    icon->setAnchorPoint({0.5f, 0});
    icon->setPosition(15 + icon->getContentSize().width / 2, kPanelHeight - 90);
    parts.panel->addChild(icon);
    parts.raised.push_back(icon);
    addEndingButtons(screen, parts, f);
    addNameAndId(screen, parts, f, icon->getPositionY());
    return parts;
}

// A text of L lines under the id: the panel grows by 24 a line, and each line after the first
// lifts the upper parts by 34 points more than the one before (34 × i for line i).
void addProfileText(Common& screen, ProfileParts& parts, const std::string& text, bool grey) {
    auto label = screen.createWithFont(text, "res/font.fnt", 24);
    label->setName("homeProfile");
    label->setMaxLineWidth(620 / label->getScale());
    label->setAnchorPoint({0, 1});
    label->setLineHeight(float(screen.getLineHeight(25)));
    if (grey) label->setColor(kGrey);
    int lines = label->getLineCount();
    parts.panel->setContentSize({winSize().width, 240.f + 24.f * float(lines)});
    for (int i = 1; i < lines; ++i)
        for (auto& node : parts.raised) node->setPositionY(node->getPositionY() + 34.f * float(i));
    label->setPosition(parts.name->getPositionX(), parts.id->getPositionY() - 50);
    parts.panel->addChild(label);
}

void addSeparator(eng::Layout& panel) {
    auto line = eng::Sprite::create("line.jpg");
    line->setName("homeLine");
    line->setAnchorPoint({0.5f, 0});
    line->setPosition(winSize().width / 2, 0);
    panel.addChild(line);
}

// In place of the posts of a follower who has none to show.
eng::LayoutPtr makeNoTmeetPanel(Common& screen) {
    eng::Size size{winSize().width, 120};
    auto panel = whitePanel(size);
    panel->setName("homeNoTmeet");
    auto label = screen.createWithFont(state::gameText("home.no_tmeets"), "res/font.fnt", 40);
    label->setColor(kGrey);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(size.width / 2, size.height / 2);
    panel->addChild(label);
    return panel;
}

// ---- the posts

// Mob posts, mob reactions, first tmeets, detail posts and promotions are no posts of the follower.
bool isOwnClass(int classId) {
    return classId != kClassMob && classId != kClassEndMob && classId != kClassFirst &&
           classId != kClassDetailMob && classId != kClassAd;
}

// Whether the follower's timeline entry is a post for the page. Special tmeets posted as a mob
// never are, and withdrawn ones neither; for the others the view flag does not matter. Nor is a
// post made before the follower's last restart, or in its second.
bool isHomePost(const Common& screen, const std::string& code) {
    int classId = getClassId(code);
    if (classId == kClassSpecial && storyEntry(screen.mSettings, code).has("mob_id")) return false;
    if (!isAfterFollowerReset(*screen.mStore, code)) return false;
    return classId == kClassSpecial ? getViewFlag(code) != 0 : isOwnClass(classId);
}

// The timeline entries the page takes, in the order of the walk down from the newest entry: the
// follower's posts, each tmeet number once (its first met), at most 30, and the walk ends at the
// first entry of anyone posted before the follower's last restart. The timeline's index hands
// over the follower's entries by tmeet number, so only those are read, newest first, until one
// of each number is a post for the page; a timeline of any length costs about the same.
std::vector<int> homeTimeLinePosts(const Common& screen, int f) {
    const eng::Store& store = *screen.mStore;
    const TimeLineIndex& index = TimeLineIndex::of(store);
    int restart = get(store, keys::followerInitTime(f));
    int end = restart > 0 ? index.newestPostedBefore(restart) : -1;  // where the walk stops
    std::vector<int> firsts;
    for (const auto& [number, positions] : index.postsOf(f)) {
        for (auto p = positions.rbegin(); p != positions.rend() && *p > end; ++p) {
            if (!isHomePost(screen, get(store, keys::timeLine(*p)))) continue;
            firsts.push_back(*p);
            break;
        }
    }
    std::sort(firsts.begin(), firsts.end(), std::greater<>());
    if (firsts.size() > size_t(kMaxTimelinePosts)) firsts.resize(kMaxTimelinePosts);
    return firsts;
}

// ---- scrolling

void pinCover(Common& screen, float moved) {
    auto pinned = screen.getChildByTag(tags::kHomeCover);
    if (!pinned && moved >= kPinAfter) {
        auto cover = eng::Sprite::createWithSpriteFrameName(formatName("cover_%02d.png", gm().mFollowerId));
        cover->setName("homePinnedCover");
        cover->setAnchorPoint({0, 0});
        cover->setPosition(0, winSize().height - kPinnedStrip);
        screen.addChild(cover, zorder::kHomeCover, tags::kHomeCover);
    } else if (pinned && moved <= kPinAfter) {
        screen.removeChild(pinned.get());
    }
}

// The icon grows back while the page moves up near its top and shrinks while it moves down,
// between half and full size, a hundredth of its size a point.
void resizeIcon(Common& screen, eng::Node& icon, float y) {
    float s = icon.getScale(), last = screen.mHomeScrollLast;
    if (y < last && s < 1 && y - screen.mHomeScrollBase <= kPinAfter) icon.setScale(std::min(1.f, s + (last - y) * 0.01f));
    else if (y > last && s > 0.5f) icon.setScale(std::max(0.5f, s - (y - last) * 0.01f));
    screen.mHomeScrollLast = y;
}

void onHomeScroll(Common& screen, eng::ScrollView::EventType type) {
    if (!screen.mHomeReady || !screen.mMainList) return;
    float y = screen.mMainList->getInnerContainerPosition().y;
    if (screen.mHomeScrollBase == 0) screen.mHomeScrollBase = y;
    else pinCover(screen, y - screen.mHomeScrollBase);
    // At the very end of the page (and always on a page shorter than the list) nothing moves.
    if (y > -0.0001f && y < 0.0001f) return;
    auto icon = eng::findNodeByPath(screen.mMainList, kIconName);
    if (!icon) return;
    if (type == eng::ScrollView::EventType::SCROLL_TO_TOP) icon->runAction(eng::scaleTo(0.1f, 1.0f));
    else if (type == eng::ScrollView::EventType::CONTAINER_MOVED) resizeIcon(screen, *icon, y);
}

}  // namespace

TmHomeScene::~TmHomeScene() = default;

bool TmHomeScene::setup() {
    createFooter();
    addBackControl(*this);
    eng::Size win = winSize();
    float footer = mFooter ? mFooter->getContentSize().height : 0;
    mListVisibleHeight = win.height - footer;
    createMainList(win.height, mListVisibleHeight);
    mMainList->setBounceEnabled(false);
    reloadHomePage();
    return true;
}

void TmHomeScene::onEnterTransitionDidFinish() { Common::onEnterTransitionDidFinish(); }

// ---- the page

void TmHomeScene::reloadHomePage() {
    if (!mMainList) return;
    int f = gm().mFollowerId;
    mHomeReady = false;
    mMainList->removeAllItems();

    auto cover = eng::Sprite::createWithSpriteFrameName(formatName("cover_%02d.png", f));
    cover->setAnchorPoint({0, 0});
    auto coverPanel = whitePanel(cover->getContentSize());
    coverPanel->setName("homeCover");
    coverPanel->addChild(cover);
    mMainList->pushBackCustomItem(coverPanel);

    ProfileParts parts = makeProfilePanel(*this, f);
    mMainList->addEventListener(nullptr);  // only a page of posts scrolls with the cover and the icon
    bool blocked = get(*mStore, keys::followerBlock(f));
    if (blocked) {
        addProfileText(*this, parts, formatStoryText(blockHomeFormat(mSettings), followerName(mSettings, f)), true);
        mMainList->pushBackCustomItem(parts.panel);
    } else {
        addProfileText(*this, parts, homeProfileText(mSettings, f), false);
        addSeparator(*parts.panel);
        mMainList->pushBackCustomItem(parts.panel);
        if (f == kMailFollower || get(*mStore, keys::followerFireNow(f))) {
            mMainList->pushBackCustomItem(makeNoTmeetPanel(*this));
        } else {
            sortHomeList();
            mMainList->addEventListener([this](eng::ScrollView*, eng::ScrollView::EventType type) { onHomeScroll(*this, type); });
        }
    }
    mHomeReady = true;
}

// The follower's thread lines first (all of them but the player's own replies), then up to 30
// of its timeline posts newest first, stopping at the last restart; then all newest first.
void Common::sortHomeList() {
    int f = gm().mFollowerId;
    std::map<int, TlLayoutPtr> cells;
    int n = 0;
    for (int j = 0, r = state::replyLineCount(*mStore, f); j < r; ++j) {
        std::string code = get(*mStore, keys::replyLine(f, j));
        if (getClassId(code) != kClassReply) cells[n++] = getTimeLineCell(code);
    }
    for (int t : homeTimeLinePosts(*this, f)) cells[n++] = getTimeLineCell(get(*mStore, keys::timeLine(t)));
    // The exchange order decides between equal post times.
    for (int a = 0; a + 1 < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (cells[a]->mPostSec < cells[b]->mPostSec) std::swap(cells[a], cells[b]);
    for (int p = 0; p < n; ++p) mMainList->pushBackCustomItem(cells[p]);
}
