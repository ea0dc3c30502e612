// The tmeet cells: which letters are link blue, where the talk list cuts its preview, the list
// height arithmetic, what each kind of post shows and where its taps lead, the picture viewer,
// and the talk list's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/clock.hpp"
#include "engine/file_utils.hpp"
#include "engine/log.hpp"
#include "engine/sprite.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/common.hpp"
#include "frame/tl_layout.hpp"
#include "frame/tmeet_text.hpp"
#include "host/recording_host.hpp"
#include "screens/tm_reply_scene.hpp"
#include "screens/tm_talk_scene.hpp"
#include "screens/tm_time_line_scene.hpp"
#include "services/platform.hpp"
#include "state/keys.hpp"
#include "state/node_tags.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"
#include "support/headless_video.hpp"
#include "support/temp_store.hpp"

using namespace state;

// `blueLetters` holds positions counted in characters from 0. In the first row "@" is character 3
// and the space after "bob" is 7, so 3 to 6 are blue, and the second link covers 12 to 15.
TEST(TmeetText, LinksAreBlueFromTheirSignUpToASpaceOrLineBreak) {
    struct Case {
        const char* text;
        std::vector<size_t> blue;
    };
    // A second sign inside a link does not split it: "a@b#c d" is blue from 1 to 4. In the long
    // row 26 letters and a space come first, so the "p" is character 27 and blue runs to 32.
    const Case cases[] = {
        {"hi @bob and #tag ok", {3, 4, 5, 6, 12, 13, 14, 15}},
        {"(#) no link #)x", {}},                // a number sign before ")" starts nothing
        {"@a\nb", {0, 1}},
        {"@a\r\nb", {0, 1}},
        {"@日本 語", {0, 1, 2}},                 // letters are counted in characters, not bytes
        {"a@b#c d", {1, 2, 3, 4}},
        {"go #", {3}},
        // Past 20 counted characters a "p" in a text holding "pict." is blue to the end.
        {"abcdefghijklmnopqrstuvwxyz pict.x", {27, 28, 29, 30, 31, 32}},
        {"ab\ncd pict.x", {6, 7, 8, 9, 10, 11}},  // the line break fixed the cut
        {"ab\nhappy", {}},                         // no "pict." in the text
        {"ab\ncd @x y", {6, 7}},
        {"pict.", {}},                             // the "p" is still inside the preview
    };
    for (const auto& c : cases) EXPECT_EQ(walkTmeetText(c.text).blueLetters, c.blue) << c.text;
}

TEST(TmeetText, PreviewHoldsTwentyCountedCharactersAndStopsBeforeALineBreak) {
    struct Case {
        std::string text;
        // The cut is an offset in bytes, unlike the blue letters above: seven Japanese characters
        // of three bytes each give 21.
        size_t cut;
        std::string preview;
    };
    const std::string a30 = "abcdefghijklmnopqrstuvwxyz0123";
    // A text that ends before the limit is cut before its last character, so "ab" gives 1. Twenty
    // characters are cut at 19, and with 21 the full twenty fit. In "a日b" a cut of 2 falls inside
    // the bytes 1 to 3 of the second character, so "a" is all that is left.
    const Case cases[] = {
        {"", 0, "..."},
        {"a", 0, "..."},
        {"ab", 1, "a..."},
        {"abcdefghij", 9, "abcdefghi..."},  // ten characters: cut before the last
        {a30.substr(0, 20), 19, a30.substr(0, 19) + "..."},
        {a30.substr(0, 21), 20, a30.substr(0, 20) + "..."},
        {a30, 20, a30.substr(0, 20) + "..."},
        {"hello\nworld", 5, "hello..."},
        {"hello\r\nworld", 5, "hello..."},
        {"\nabc", 3, "\nab..."},            // a line break as the first counted character does not cut
        {"日本語のテキスト", 21, "日本語のテキス..."},
        {"ああああああああああああああああああああああ", 60, "ああああああああああああああああああああ..."},
        {"@ab cd", 5, "@ab c..."},          // link letters are not counted
        {"ab @cd ef", 5, "ab @c..."},
        // Widths add up from the second counted character on, so mixed widths can cut inside a
        // character; the preview then leaves that character out.
        {"a日b", 2, "a..."},
        {"日a日", 6, "日a..."},
    };
    // The two functions work as a pair: the walk finds the offset, and `talkPreview` shortens the
    // text there and adds the dots, even to an empty text.
    for (const auto& c : cases) {
        TmeetTextMarks marks = walkTmeetText(c.text);
        EXPECT_EQ(marks.cut, c.cut) << c.text;
        EXPECT_EQ(talkPreview(c.text, marks.cut), c.preview) << c.text;
    }
}

// The cut after every step matters: 150.6 becomes 150, and 150 + 200.7 becomes 350, where a sum
// cut once at the end would give 351. Three times 0.9 stays 0 instead of reaching 2.
TEST(TlLayoutHeights, RunningSumIsCutToAWholeNumberAfterEveryCell) {
    struct Case {
        std::vector<float> heights;
        int sum;
    };
    const Case cases[] = {
        {{}, 0}, {{150.6f, 200.7f}, 350}, {{0.9f, 0.9f, 0.9f}, 0}, {{10.5f, 10.5f}, 20}, {{148.2f}, 148},
    };
    for (const auto& c : cases) {
        std::vector<eng::NodePtr> items;
        for (float h : c.heights) {
            auto cell = TlLayout::create();
            cell->mHeight = h;
            items.push_back(cell);
        }
        // This node is in every list, so the empty row also shows that a list without a single
        // cell sums to 0.
        items.push_back(eng::Node::create());  // not a cell: counts nothing
        EXPECT_EQ(TlLayout::sumHeights(items), c.sum) << c.heights.size();
    }
}

namespace {

// Gives the cell tests a store, a recording host, a story of their own and a fixed clock. A test
// calls `open` first, then `push` to add cells, and reads the cells or taps them through the
// director's touches.
class TmeetCell : public tmtest::HeadlessVideoTest {
protected:
    // The clock is set to this second and pushed cells are posted at it by default, so results do
    // not depend on the day the tests run.
    static constexpr int64_t kEpoch = 1767225600;

    void SetUp() override {
        HeadlessVideoTest::SetUp();
        eng::Director::get().setRenderer(&video().renderer());  // pictures need it for their sizes
        // The search paths are shared by the whole process, so the old ones are kept here and put
        // back in `TearDown`.
        mSavedPaths = eng::FileUtils::get().searchPaths();
        std::string root = std::string(TM_FIXTURES) + "/../..";
        for (std::string p : {root, root + "/res", std::string(TM_ASSET_DIR), std::string(TM_ASSET_DIR) + "/res"})
            eng::FileUtils::get().addSearchPath(p);
        // The names, texts, pictures and links that the tests expect come from this story file, so
        // a change there can fail tests here.
        eng::FileUtils::get().setOverride("settings.plist", std::string(TM_FIXTURES) + "/story/cells.plist");
        // The platform gets plain pointers to this fixture's store and host, so it must be emptied
        // again before the fixture is gone; `TearDown` does that.
        Platform::get() = Platform{&*store, nullptr, &host};
        GameManager::getInstance()->reset();
        eng::Clock::get().useSimulated(kEpoch);
        eng::setLogQuiet(true);
        set(*store, keys::tutorialEnd, true);
    }
    void TearDown() override {
        eng::setLogQuiet(false);
        // The director goes before the platform is emptied and before the base class takes down
        // the video whose renderer it was given.
        eng::Director::destroy();
        Platform::get() = Platform{};
        GameManager::getInstance()->reset();
        auto& files = eng::FileUtils::get();
        files.setOverride("settings.plist", "");
        // All paths are dropped and the saved ones added again in their old order, which removes
        // the four that `SetUp` added.
        files.clearSearchPaths();
        for (auto& p : mSavedPaths) files.addSearchPath(p);
        HeadlessVideoTest::TearDown();
    }

    // A running screen of the type with an empty main list.
    template <class T = Common>
    Common& open(int type) {
        // The type is stored before the scene is made, so the screen can already find it while it
        // builds itself.
        GameManager::getInstance()->mScreenType = type;
        auto scene = Common::createScene<T>();
        eng::Director::get().runWithScene(scene);
        eng::Director::get().step(1.f / 60);
        screen = std::dynamic_pointer_cast<Common>(scene->getChildren().back());
        // A plain `Common` may come without a main list, and then gets one here. A screen class
        // that made its own, as the talk and timeline tests expect, keeps it.
        if (!screen->mMainList) {
            screen->mListVisibleHeight = 800;
            screen->createMainList(1020, 800);
        }
        return *screen;
    }

    // `getTimeLineCell` measures the new cell against those already in the list, so a cell is
    // added right after it is made. The fixed "03/14" is the date that later tests look for among
    // the labels.
    TlLayoutPtr push(int chara, int cls, int branch, int index, int64_t postSec = kEpoch) {
        auto cell = screen->getTimeLineCell(buildTmeetCode("03/14", chara, cls, branch, index, 1, postSec));
        screen->mMainList->pushBackCustomItem(cell);
        return cell;
    }

    // Anything that is not a sprite gives "", so callers can run over all children of a cell
    // without checking types.
    static std::string frameOf(const eng::NodePtr& node) {
        auto s = std::dynamic_pointer_cast<eng::Sprite>(node);
        return s ? s->getSource() : "";
    }
    // The cell's icon: its first sprite of the icon sheet.
    static eng::NodePtr icon(const TlLayout& cell) {
        // The match is on "icon" in the picture's name, which takes in followers, mobs and the
        // player alike. The first match wins, so the order of the children matters.
        for (auto& c : cell.getChildren())
            if (frameOf(c).find("icon") != std::string::npos) return c;
        return nullptr;
    }
    // Texts come in the order of the cell's children, and the tests rely on it: 0 is the name, 1
    // the id and 2 the date.
    static std::vector<std::string> texts(const TlLayout& cell) {
        std::vector<std::string> out;
        for (auto& c : cell.getChildren())
            if (auto l = std::dynamic_pointer_cast<eng::Label>(c)) out.push_back(l->getString());
        return out;
    }
    // Every text of the dialog on the screen, joined.
    std::string dialogText() const {
        std::string out;
        // Without a dialog the walk starts with a null node, which is skipped, and the result is
        // an empty text.
        std::vector<eng::NodePtr> todo{screen->getChildByTag(tags::kDialog)};
        while (!todo.empty()) {
            auto n = todo.back();
            todo.pop_back();
            if (!n) continue;
            // The bar after each label keeps a phrase from matching across two labels. The walk
            // takes the last child first, so the labels are not in reading order and tests should
            // search for words within a single one.
            if (auto l = std::dynamic_pointer_cast<eng::Label>(n)) out += l->getString() + "|";
            for (auto& c : n->getChildren()) todo.push_back(c);
        }
        return out;
    }
    // Each triple holds class, branch and index, in the order `buildTmeetCode` takes them.
    void thread(int f, std::initializer_list<std::array<int, 3>> lines) {
        for (auto& l : lines) appendReplyLine(*store, f, buildTmeetCode("01/01", f, l[0], l[1], l[2], 1, kEpoch));
        store->flush();
    }
    static void tap(const eng::NodePtr& node) {
        // A missing node fails the test, but the ASSERT leaves just this helper: the caller
        // carries on with its next line.
        ASSERT_TRUE(node);
        auto box = node->getWorldBoundingBox();
        eng::Vec2 centre{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
        // The touch is sent to a point on the screen and not to the node, so whatever takes
        // touches there gets it, and a node scrolled out of view may not be reached.
        eng::Director::get().touches().began(centre);
        eng::Director::get().touches().ended(centre);
    }

    TempStore store;
    host::RecordingHost host;
    // Set by `open` and used by `push` and `dialogText`, so neither works before a screen has been
    // opened.
    std::shared_ptr<Common> screen;

private:
    std::vector<std::string> mSavedPaths;
};

}  // namespace

TEST_F(TmeetCell, ListHeightIsTheCutSumOfTheCellsBeforePlusTheNewCell) {
    open(kScreenTimeline);
    for (float h : {150.6f, 200.7f}) {
        auto cell = TlLayout::create();
        cell->setContentSize({640, h});
        cell->mHeight = h;
        screen->mMainList->pushBackCustomItem(cell);
    }
    // The cell is made but not added to the list, and `mListHeight` counts it all the same: 150.6
    // and 200.7 give 350 by the running cut, plus the new height.
    auto cell = screen->getTimeLineCell(buildTmeetCode("03/14", 1, kClassTmeet, 0, 0, 1, kEpoch));
    EXPECT_FLOAT_EQ(screen->mListHeight, 350 + cell->mHeight);
    EXPECT_FLOAT_EQ(cell->getContentSize().height, cell->mHeight);
    // The parts add up to 144.
    EXPECT_FLOAT_EQ(cell->mHeight, 96 + 10 + 26 + 10 + 2) << "a short post: icon, retweet row and line";
}

TEST_F(TmeetCell, FirstTmeetCarriesTheMarkAndOpensTheThread) {
    open(kScreenTimeline);
    auto cell = push(3, kClassFirst, 0, 0);
    EXPECT_EQ(cell->mCharaId, 3);
    EXPECT_EQ(cell->mClassId, kClassFirst);
    EXPECT_EQ(cell->mPostSec, kEpoch);
    ASSERT_TRUE(icon(*cell));
    EXPECT_EQ(frameOf(icon(*cell)), "tmitter_icon_03.png");
    // The mark hangs on the icon and not on the cell, so it is looked for one level further down.
    bool marked = false;
    for (auto& c : icon(*cell)->getChildren()) marked |= frameOf(c) == "tmitter_icon_batch.png";
    EXPECT_TRUE(marked);
    EXPECT_EQ(texts(*cell)[0], "猫宮ナナ");

    tap(cell->findDescendant("cellHit"));
    // One tap does three things: it adds the follower to the talk list, opens the thread, and
    // records the timeline as the place the back button returns to.
    EXPECT_TRUE(get(*store, keys::followerAddTalklist(3)));
    auto* gm = GameManager::getInstance();
    EXPECT_EQ(gm->mScreenType, kScreenReply);
    EXPECT_EQ(gm->mFollowerId, 3);
    EXPECT_EQ(gm->mThreadOriginType, kScreenTimeline);
}

TEST_F(TmeetCell, MobPostsHaveNoIconTapAndOnlyReactionsCanBeTapped) {
    open(kScreenTimeline);
    auto mob = push(12, kClassMob, 0, 0);
    EXPECT_EQ(frameOf(icon(*mob)), "mobu_icon_02.png");
    EXPECT_EQ(texts(*mob)[0], "タマ");
    EXPECT_FALSE(mob->findDescendant("iconHit"));
    EXPECT_FALSE(mob->findDescendant("cellHit"));

    auto reaction = push(1, kClassEndMob, 0, 0);  // written as mob 11
    // The cell's character is not simply the number in the code: with this class a code written
    // for 1 gives a cell for 11.
    EXPECT_EQ(reaction->mCharaId, 11);
    EXPECT_FALSE(reaction->findDescendant("iconHit"));
    EXPECT_TRUE(reaction->findDescendant("cellHit"));
}

TEST_F(TmeetCell, PlayersPostShowsTheStoredAccountAndItsIconOpensMyPage) {
    set(*store, keys::userName, "ほむら");
    set(*store, keys::userId, "flame_99");
    set(*store, keys::userIcon, 4);
    open(kScreenReply);
    auto cell = push(2, kClassReply, 0, 1);
    // The code names follower 2, whose thread it is, but a reply is the player's line and its cell
    // carries character 0.
    EXPECT_EQ(cell->mCharaId, 0);
    EXPECT_EQ(frameOf(icon(*cell)), "tmitter_icon_my_04.png");
    auto labels = texts(*cell);
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "ほむら");
    EXPECT_EQ(labels[1], "@flame_99");
    EXPECT_EQ(labels[2], "03/14");
    tap(cell->findDescendant("iconHit"));
    EXPECT_EQ(GameManager::getInstance()->mScreenType, kScreenMyPage);
}

TEST_F(TmeetCell, IconTapBeforeTheTutorialEndsFallsToTheCell) {
    set(*store, keys::tutorialEnd, false);
    open(kScreenTimeline);
    auto cell = push(1, kClassFirst, 0, 0);
    auto hit = std::dynamic_pointer_cast<eng::Widget>(cell->findDescendant("iconHit"));
    ASSERT_TRUE(hit);
    EXPECT_FALSE(hit->isTouchEnabled());
    // The icon's touch area is switched off, so a tap in its middle reaches the cell beneath. The
    // thread opens, and not the follower's home page.
    tap(hit);
    EXPECT_EQ(GameManager::getInstance()->mScreenType, kScreenReply) << "the first tmeet's own tap";
}

TEST_F(TmeetCell, ScrollDimsTheHighlightAndATapOpensTheDetailOrThePromotionsLink) {
    open(kScreenTimeline);
    auto promotion = push(1, kClassAd, 0, 0);
    EXPECT_FALSE(promotion->findDescendant("iconHit"));
    tap(promotion->findDescendant("cellHit"));
    // The whole list of host calls is compared, so a second call would fail the test too.
    EXPECT_EQ(host.callTexts(), (std::vector<std::string>{"showOpenUrl(\"https://example.com/game\")"}));

    auto special = push(1, kClassSpecial, 0, 0);  // has a detail
    auto hit = special->findDescendant("cellHit");
    auto box = hit->getWorldBoundingBox();
    // The centre is worked out by hand because `tap` presses and releases at once, and this test
    // needs the moment between the two.
    eng::Vec2 centre{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
    auto& touches = eng::Director::get().touches();
    touches.began(centre);
    EXPECT_EQ(hit->getOpacity(), 30);
    // A move of 60 is enough for the list to treat the touch as a scroll, so the release must not
    // count as a tap on the cell.
    touches.moved({centre.x, centre.y + 60});  // the list takes the touch over
    touches.ended({centre.x, centre.y + 60});
    EXPECT_EQ(hit->getOpacity(), 0);
    // The highlight goes by opacity while the node stays visible; the same node has to take the
    // tap further down.
    EXPECT_TRUE(hit->isVisible());
    EXPECT_EQ(GameManager::getInstance()->mScreenType, kScreenTimeline);

    // The special cell was added last, so the bottom of the list brings it back into view whatever
    // the drag did.
    screen->mMainList->jumpToBottom();
    tap(hit);
    auto* gm = GameManager::getInstance();
    EXPECT_EQ(gm->mScreenType, kScreenDetail);
    EXPECT_EQ(gm->mDetailTmeetCode, special->mTmeetCode);
    // The position is saved on the way out, and the timeline uses it when the player comes back
    // from the detail.
    EXPECT_FLOAT_EQ(gm->mTimelineScrollY, screen->mMainList->getInnerContainerPosition().y);
}

TEST_F(TmeetCell, FollowerSevenPostsAreDatedTheSecondOfJune) {
    open(kScreenTimeline);
    // The code still says "03/14", so the date shown here comes from a rule for follower 7 and not
    // from the code.
    EXPECT_EQ(texts(*push(7, kClassTmeet, 0, 0))[2], "06/02");
    EXPECT_EQ(texts(*push(6, kClassEnd, 0, 0))[2], "03/14") << "an end tmeet of follower 6 keeps its date";
}

TEST_F(TmeetCell, WidePictureIsHalvedAndATallOneFillsNineHundredInTheViewer) {
    open(kScreenTimeline);
    auto wide = push(1, kClassTmeet, 0, 2);  // 800 × 450
    EXPECT_TRUE(wide->mHasImage);
    auto picture = wide->findDescendant("picture");
    ASSERT_TRUE(picture);
    EXPECT_FLOAT_EQ(picture->getScale(), 0.5f);

    auto tall = push(1, kClassTmeet, 0, 3);  // 300 × 600, not scaled in the cell
    // The tap goes to a point on the screen, so the picture just added at the end has to be
    // scrolled into view first.
    screen->mMainList->jumpToBottom();
    tap(tall->findDescendant("picture"));
    auto viewer = screen->getChildByTag(tags::kPictureViewer);
    ASSERT_TRUE(viewer);
    // Half a second of frames lets the viewer reach its final size before it is measured.
    for (int i = 0; i < 30; ++i) eng::Director::get().step(1.f / 60);
    float scale = 0;
    for (auto& c : viewer->getChildren())
        if (auto s = std::dynamic_pointer_cast<eng::Sprite>(c); s && s->getSource() == "jpg/tall.jpg") scale = s->getScale();
    // The height decides: 600 × 1.5 = 900, which makes the picture 450 wide.
    EXPECT_FLOAT_EQ(scale, 1.5f);

    tap(viewer->findDescendant("btnCloseViewer"));
    // The viewer is not gone at the moment of the tap; 20 frames, a third of a second, are enough
    // for it to close.
    for (int i = 0; i < 20; ++i) eng::Director::get().step(1.f / 60);
    EXPECT_FALSE(screen->getChildByTag(tags::kPictureViewer));
}

TEST_F(TmeetCell, TalkRowShowsThePreviewAndTheFollowersMarks) {
    set(*store, keys::followerClear(1), true);
    set(*store, keys::followerFireNow(1), true);
    open(kScreenTalk);
    auto row = push(1, kClassThread, 0, 0);  // "[NAME]さん、はじめまして！\n..."
    auto labels = texts(*row);
    // The name is filled in before the cut: "[NAME]" turns into the default name, and the preview
    // then stops at the line break.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "炎さん、はじめまして！..."), labels.end());
    std::vector<std::string> marks;
    for (auto& c : row->getChildren()) marks.push_back(frameOf(c));
    // `followerClear` and `followerFireNow` are set but `followerFire` is not, so the first mark
    // is the "on" picture, the second the "off" one, and the third shows as well.
    for (const char* m : {"clear_on.png", "flamingend_off.png", "mark_flaming.png"})
        EXPECT_NE(std::find(marks.begin(), marks.end(), m), marks.end()) << m;
    EXPECT_FLOAT_EQ(row->mHeight, 96 + 20 + 2) << "the icon, its margins and the line";
    EXPECT_FALSE(row->findDescendant("picture"));
}

TEST_F(TmeetCell, TalkListPutsNewestFirstAndKeepsTheExchangeOrderForTies) {
    // Followers from 2 on last spoke at these times; the exchange order decides between ties.
    struct Case {
        std::vector<int64_t> times;
        std::vector<int> order;
    };
    // In the first row followers 2 and 3 tie at 5 and follower 4 has 7. Exchanging 2 with 4 gives
    // 4, 3, 2, where a stable sort would give 4, 2, 3. With no exchange the tie stays 2, 3.
    const Case cases[] = {
        {{5, 5, 7}, {4, 3, 2}},  // [a, b, c] gives [c, b, a]
        {{5, 5}, {2, 3}},
        {{5, 7, 5}, {3, 2, 4}},
    };
    for (const auto& c : cases) {
        // All seven followers are reset, because the row before left some released with lines in
        // their threads, and they would show up in this row's list.
        for (int f = 1; f <= 7; ++f) {
            set(*store, keys::followerRelease(f), false);
            set(*store, keys::replyLineIndex(f), 0);
        }
        for (size_t i = 0; i < c.times.size(); ++i) {
            // The first time in a row belongs to follower 2, so three times fill followers 2 to 4.
            int f = int(i) + 2;
            set(*store, keys::followerRelease(f), true);
            set(*store, keys::followerAddTalklist(f), true);
            appendReplyLine(*store, f, buildTmeetCode("01/01", f, kClassThread, 0, 0, 1, c.times[i]));
        }
        store->flush();
        open<TmTalkScene>(kScreenTalk);
        std::vector<int> order;
        for (auto& item : screen->mMainList->getItems()) order.push_back(std::static_pointer_cast<TlLayout>(item)->mCharaId);
        EXPECT_EQ(order, c.order) << c.times.size();
    }
}

TEST_F(TmeetCell, TalkListShowsEachFollowersOwnNewestLineAndOnlyFollowersInIt) {
    for (int f = 2; f <= 3; ++f) {
        set(*store, keys::followerRelease(f), true);
        set(*store, keys::followerAddTalklist(f), f == 2);  // 3 is out but not in the talk list
        thread(f, {{kClassThread, 0, 0}});
    }
    // Follower 2's newest line is now the player's, yet the row must show the follower's own line
    // before it, which the class check at the end confirms.
    thread(2, {{kClassReply, 0, 0}});  // the player spoke last
    open<TmTalkScene>(kScreenTalk);
    // Follower 3 has a line as well, so a single row means that having one is not enough to be
    // listed.
    ASSERT_EQ(screen->mMainList->getItems().size(), 1u);
    auto row = std::static_pointer_cast<TlLayout>(screen->mMainList->getItem(0));
    EXPECT_EQ(row->mCharaId, 2);
    EXPECT_EQ(row->mClassId, kClassThread);
}

// ---- the screens

TEST_F(TmeetCell, TimelineRestoresItsScrollOnlyComingBackFromAHomePageOrADetail) {
    // Twelve posts a second apart make the list longer than its window, so a scroll of -300 can be
    // reached.
    for (int i = 0; i < 12; ++i) appendTimeLine(*store, buildTmeetCode("01/01", 1, kClassTmeet, 0, 0, 1, kEpoch + i));
    store->flush();
    auto* gm = GameManager::getInstance();
    for (int prev : {kScreenHome, kScreenDetail, kScreenTalk}) {
        SCOPED_TRACE(prev);
        // Set anew in each round, since opening from the talk screen overwrites the saved
        // position.
        gm->mTimelineScrollY = -300;
        gm->mPrevScreenType = prev;
        open<TmTimeLineScene>(kScreenTimeline);
        EXPECT_EQ(screen->mMainList->getItems().size(), 12u);
        float y = screen->mMainList->getInnerContainerPosition().y;
        if (prev == kScreenTalk) {
            // The inner list sits lowest when its top is showing, so a position below -300 means
            // the saved scroll was not used.
            EXPECT_LT(y, -300) << "the top of the list";
            EXPECT_FLOAT_EQ(gm->mTimelineScrollY, y) << "and that position saved";
        } else {
            EXPECT_FLOAT_EQ(y, -300);
        }
    }
}

TEST_F(TmeetCell, FollowerSixArrivesByMailAndTheTrueEndDialogWaitsForTheNextVisit) {
    set(*store, keys::followerMysteryNotice, true);
    set(*store, keys::showTrueEnd, true);
    open<TmTimeLineScene>(kScreenTimeline);
    EXPECT_TRUE(get(*store, keys::followerRelease(6)));
    // The notice is used up by this visit, which is what leaves room for the true end dialog on
    // the next one.
    EXPECT_FALSE(get(*store, keys::followerMysteryNotice));
    EXPECT_TRUE(get(*store, keys::mailNoticeBadge));
    ASSERT_EQ(get(*store, keys::replyLineIndex(6)), 1);
    EXPECT_EQ(getTmeetNo(get(*store, keys::replyLine(6, 0))), "060200000") << "its opening post, in its thread";
    EXPECT_TRUE(get(*store, keys::mobFollowerRelease(17)));
    EXPECT_FALSE(get(*store, keys::showTrueEndDialog));
    EXPECT_FALSE(screen->getChildByTag(tags::kDialog));
    // The footer's mail tab pulses ("notice") and comes to rest at its own size.
    auto mail = screen->mFooter->findDescendant("btnMail");
    ASSERT_TRUE(mail);
    // The pulse is caught by keeping the largest scale over 70 frames. Looking at one frame alone
    // could miss it, and the last frame must be back at 1.
    float largest = mail->getScale();
    for (int i = 0; i < 70; ++i) {
        eng::Director::get().step(1.f / 60);
        largest = std::max(largest, mail->getScale());
    }
    EXPECT_GT(largest, 1.2f);
    EXPECT_FLOAT_EQ(mail->getScale(), 1);

    // `showTrueEnd` was set all along; nothing but the second visit makes the difference.
    open<TmTimeLineScene>(kScreenTimeline);
    EXPECT_TRUE(get(*store, keys::showTrueEndDialog));
    EXPECT_TRUE(screen->getChildByTag(tags::kDialog));
}

TEST_F(TmeetCell, BlockedThreadOpensWithTheGameOverDialogAndTheClosedBar) {
    set(*store, keys::followerProfileDialog(2), true);
    set(*store, keys::followerBlock(2), true);
    // The thread ends with the follower's line, the state in which a choice is otherwise offered,
    // so the closed button below can be put down to the block.
    thread(2, {{kClassThread, 0, 0}, {kClassReply, 0, 2}, {kClassThread, 0, 2}});
    GameManager::getInstance()->mFollowerId = 2;
    open<TmReplyScene>(kScreenReply);
    EXPECT_EQ(screen->mMainList->getItems().size(), 3u);
    EXPECT_NE(dialogText().find("Still blocked"), std::string::npos) << dialogText();
    auto openButton = std::dynamic_pointer_cast<eng::Widget>(screen->mReplyBar->findDescendant("btnOpen"));
    ASSERT_TRUE(openButton);
    EXPECT_FALSE(openButton->isEnabled()) << "no choice although the follower spoke last";
}

TEST_F(TmeetCell, FlamedThreadShowsItsGameOverOnceAndAReplayOfTheEnding) {
    set(*store, keys::followerProfileDialog(3), true);
    set(*store, keys::followerFireNow(3), true);
    thread(3, {{kClassThread, 0, 0}, {kClassReply, 1, 0}});
    GameManager::getInstance()->mFollowerId = 3;
    open<TmReplyScene>(kScreenReply);
    EXPECT_NE(dialogText().find("猫宮ナナ went up in flames"), std::string::npos) << dialogText();
    // The first visit notes that the dialog was shown, and this is what keeps it away when the
    // thread is opened again.
    EXPECT_TRUE(get(*store, keys::followerFireDialog(3)));

    open<TmReplyScene>(kScreenReply);
    EXPECT_FALSE(screen->getChildByTag(tags::kDialog)) << "later visits show only the replay";
    // The replay button is looked for in the last item of the list, so it has to stay behind the
    // lines of the thread.
    auto replay = screen->mMainList->getItems().back()->findDescendant("btnPlayback");
    tap(replay);
    auto* gm = GameManager::getInstance();
    EXPECT_EQ(gm->mScreenType, kScreenFireEnding);
    // The ending is told where to return to, since it can be reached from more than the story's
    // own course.
    EXPECT_EQ(gm->mEndingReturnType, kScreenReply);
}

TEST_F(TmeetCell, FirstThreadVisitOfTheTutorialIsFollowerOnesWhoeverWasAskedFor) {
    set(*store, keys::tutorialEnd, false);
    // Follower 4 is asked for on purpose: the screen has to overwrite this with 1 while the
    // tutorial is running.
    GameManager::getInstance()->mFollowerId = 4;
    open<TmReplyScene>(kScreenReply);
    EXPECT_EQ(GameManager::getInstance()->mFollowerId, 1);
    // The thread was empty before, so opening the screen must itself have written the first line.
    EXPECT_EQ(get(*store, keys::replyLineIndex(1)), 1);
    ASSERT_EQ(screen->mMainList->getItems().size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<TlLayout>(screen->mMainList->getItem(0))->mCharaId, 1);
    auto arrow = screen->mReplyBar->getChildByTag(tags::kTutorialArrow);
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->getPosition(), (eng::Vec2{550, 40}));
    auto openButton = std::dynamic_pointer_cast<eng::Widget>(screen->mReplyBar->findDescendant("btnOpen"));
    EXPECT_TRUE(openButton && openButton->isEnabled()) << "the first line's choices are offered";
}

// A story that skipped the check may still name a picture outside the picture folder: the cell
// loads nothing and shows the post without a picture.
TEST_F(TmeetCell, APictureNameLeavingThePictureFolderLoadsNothing) {
    open(kScreenTimeline);
    // This path leads to the entry that the pushes below read: the first follower, branch 0, index
    // 2. The reference lets the loop swap the picture's name while the rest of the post stays as
    // it is.
    auto& entry = screen->mSettings.mutableMap()["tmeet"].mutableArray()[0].mutableArray()[0].mutableArray()[2].mutableMap();
    // The names cover a step up at the start, a full path, a step up in the middle, and the same
    // with backslashes.
    for (std::string name : {"../res/white.png", "/etc/passwd", "sub/../../x.jpg", "a\\..\\b.jpg"}) {
        SCOPED_TRACE(name);
        entry["image"] = name;
        auto cell = push(1, kClassTmeet, 0, 2);
        EXPECT_FALSE(cell->mHasImage);
        EXPECT_FALSE(cell->findDescendant("picture"));
    }
    // A plain name in the same entry does load, so the empty cells above are due to their names
    // and not to a broken entry.
    entry["image"] = "tall.jpg";
    EXPECT_TRUE(push(1, kClassTmeet, 0, 2)->findDescendant("picture"));
}

namespace {

// Keeps the same child order as `texts` but returns the labels themselves, for tests that need
// positions or line breaks.
std::vector<eng::LabelPtr> labelsOf(const TlLayout& cell) {
    std::vector<eng::LabelPtr> out;
    for (auto& c : cell.getChildren())
        if (auto l = std::dynamic_pointer_cast<eng::Label>(c)) out.push_back(l);
    return out;
}

// The anchor says which part of the label lies at its position. With anchor 0.5, width 100 and
// scale 1 at x 200, the right edge is 250 and the left one, by the function below, 150.
float drawnRight(const eng::Label& l) {
    return l.getPositionX() + (1 - l.getAnchorPoint().x) * l.getContentSize().width * l.getScale();
}
float drawnLeft(const eng::Label& l) { return l.getPositionX() - l.getAnchorPoint().x * l.getContentSize().width * l.getScale(); }

}  // namespace

// The English edition's long lines wrap a margin short of the screen's edge: the last letter of a
// line was cut there ("The boxes with the" ended at the edge).
TEST_F(TmeetCell, LongLinesEndAMarginShortOfTheScreensEdge) {
    // This test needs the real English texts, so it replaces the story file that `SetUp` chose,
    // and it must do so before the screen is opened.
    eng::FileUtils::get().setOverride("settings.plist", std::string(TM_FIXTURES) + "/../../res/en/settings.plist");
    open(kScreenTimeline);
    auto cell = push(4, kClassTmeet, 0, 1);  // Jen Cheng's lunch
    auto labels = labelsOf(*cell);
    auto body = std::find_if(labels.begin(), labels.end(), [](auto& l) { return l->getString().rfind("Had lunch", 0) == 0; });
    ASSERT_NE(body, labels.end());
    EXPECT_EQ((*body)->getLines(), (std::vector<std::string>{"Had lunch with the team today. The boxes with",
                                                              "the fried chicken. #grateful "}));
    cell->setPosition(320, 1100);
    auto frame = video().draw(*cell);
    // The frame is searched for its rightmost dark pixel. A pixel counts when all three colours
    // are below 100, and its column is the index modulo the width of 640.
    int last = -1;
    for (size_t i = 0; i < frame.size(); ++i) {
        uint32_t p = frame[i];
        if ((p >> 16 & 0xFF) < 100 && (p >> 8 & 0xFF) < 100 && (p & 0xFF) < 100) last = std::max(last, int(i % 640));
    }
    // This guards the check after it: with nothing drawn `last` would stay -1 and pass any upper
    // limit.
    EXPECT_GT(last, 580) << "a long line is drawn";
    EXPECT_LE(last, 630);
}

// Name, id and date share one line: a name too long for it gives up its end to an ellipsis, so the
// id stands whole before the date, in a thread (where the fire gauge takes the right) as elsewhere.
TEST_F(TmeetCell, ALongNameGivesUpItsEndSoTheIdStandsWholeBeforeTheDate) {
    // The same name stands in two rows: it is shortened in the thread and fits on the timeline, so
    // the room left on the line decides and not a fixed length.
    const struct {
        const char* name;
        int screen;
        bool shortened;
    } rows[] = {
        {"Can We All Calm Down", kScreenReply, true},
        {"Can We All Calm Down", kScreenTimeline, false},
        {"Can We All Calm Down Please Now Everyone Just Breathe", kScreenTimeline, true},
        {"ほむら", kScreenReply, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " on " + std::to_string(row.screen));
        set(*store, keys::userName, row.name);
        set(*store, keys::userId, "calm_down_pls");
        open(row.screen);
        // The code is for follower 2's thread, but a reply shows the player's account, so the name
        // and id stored above are the ones on the cell.
        auto labels = labelsOf(*push(2, kClassReply, 0, 1));
        ASSERT_GE(labels.size(), 3u);
        const std::string& shown = labels[0]->getString();
        if (row.shortened) {
            // The ellipsis is one character of three bytes in UTF-8, so the last three bytes are
            // compared and the rest must be the beginning of the full name.
            EXPECT_EQ(shown.substr(shown.size() - 3), "…");
            EXPECT_EQ(std::string(row.name).rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;
        } else {
            EXPECT_EQ(shown, row.name);
        }
        EXPECT_EQ(labels[1]->getString(), "@calm_down_pls");
        // The id must end at least 12 before the date, with 0.01 allowed for rounding. The name
        // may touch the id but not run into it.
        EXPECT_LE(drawnRight(*labels[1]), drawnLeft(*labels[2]) - 12 + 0.01f);
        EXPECT_LE(drawnRight(*labels[0]), drawnLeft(*labels[1]));
    }
}
