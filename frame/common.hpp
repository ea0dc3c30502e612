// Common: the frame of every screen. It holds what every screen needs (the store, its own copy of
// the story, the main list, header, footer, reply bar and fire gauge) and carries the game's
// operations as members so that any screen can post a tmeet, resolve a reply or open a dialog.
// Each block below names the file that defines it: all in frame/ but the home page's own
// (screens/tm_home_scene.cpp). A member whose work is a rule is a short call into logic/, state/
// or services/ plus the showing of the outcome. The map of the blocks and the layers:
// docs/architecture.md.
#pragma once
#include <memory>
#include <string>

#include "engine/director.hpp"
#include "engine/label.hpp"
#include "engine/node.hpp"
#include "engine/store.hpp"
#include "engine/touch.hpp"
#include "engine/ui_text_field.hpp"
#include "engine/value.hpp"
#include "frame/game_manager.hpp"
#include "services/shown_screen.hpp"
#include "services/video_kit_delegate.hpp"

namespace eng {
class ListView;
class Button;
class ProgressBar;
class DrawNode;
}  // namespace eng

// A fingertip on a phone, in design units: 44 CSS pixels of a 390-pixel-wide screen. The small
// buttons take touches over at least this much around their pictures.
inline constexpr eng::Size kFingerTouch{72, 72};

class Common : public eng::Node,
               public Ads::VideoKitDelegate,
               public eng::TextFieldDelegate,
               public ShownScreen {
public:
    Common();
    ~Common() override;

    // Builds a scene holding a new screen of class T: the frame first, then the screen's setup.
    // A screen whose setup fails leaves the scene empty.
    template <class T>
    static eng::ScenePtr createScene() {
        auto scene = eng::Scene::create();
        auto screen = std::make_shared<T>();
        screen->initFrame();
        if (screen->setup()) scene->addChild(screen);
        return scene;
    }

    // The screen's own build; the plain frame builds nothing.
    virtual bool setup() { return true; }
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ---- frame (frame/common.cpp)
    static eng::Value getSettings();
    void preloadSpriteCache();
    void positionFillDefference(const eng::NodePtr& node);
    eng::NodePtr getArrow(float angle);
    int getLineHeight(float size);
    void addTouchEvent(float delay);
    void removeTouchEvent();
    virtual bool onTouchBegan(const eng::Touch& touch);
    virtual void onTouchMoved(const eng::Touch& touch);
    virtual void onTouchEnded(const eng::Touch& touch);
    virtual void onTouchCancelled(const eng::Touch& touch);

    // ---- navigation (frame/navigation.cpp)
    // The standard step: previous := current (unless keepPrevious), current := type, build, replace.
    static void changeScreen(int type, eng::Transition transition, bool keepPrevious = false);
    // A new scene holding a new screen of the type, built by the installed screen factory.
    static eng::ScenePtr createScreenScene(int type);
    // The frame cannot see the screen classes: the game's start (app::GameRuntime) installs the
    // factory that can, once. Without one every type is a plain frame.
    using ScreenFactory = eng::ScenePtr (*)(int type);
    static void setScreenFactory(ScreenFactory factory);

    // ---- text helpers (frame/text_helpers.cpp)
    eng::LabelPtr createWithFont(const std::string& text, const std::string& font, int size);
    void setLabelHeight(const eng::LabelPtr& label, float size);
    static std::string strReplace(const std::string& text, const std::string& from, const std::string& to);
    std::shared_ptr<eng::DrawNode> getDrawBox(eng::Size size, double radius, eng::Color4B color);

    // ---- follower state (frame/follower_state.cpp)
    bool isBlocked(int follower);
    int getRamdomFollowerId();
    int getRamdomMobFollowerId();

    // ---- timeline feed (frame/feed.cpp; the rules in logic/feed_rules.hpp)
    void secCountDown(float dt);             // the once-per-second tick: feed, re-posts, answer waits
    void addTimeLineTmeet();                 // one new post: follower 60 %, mob 35 %, promotion 5 %
    void addThroughTmeet();                  // re-posts at most one first tmeet gone out of sight
    void mobFollowerRelease(int follower);   // the follower's mobs start posting; its special tmeets
    void releaseSpecialTmeet(int follower);  // posts the follower's last special-tmeet group
    void reloadTimeLine();                   // rebuilds the timeline list (tag 2000) from the store
    // ---- end timeline feed

    // ---- reply timers and notifications (frame/reply_timers.cpp; logic/reply_waits.hpp, reply_countdown.hpp)
    bool isWaitReply(int follower);                // the follower owes the player an answer
    void replyCountDown();                         // one second off every wait, via a worker
    virtual void deliverReplyTmeet(int follower);  // the wait has run out: the answer arrives
    // ---- end reply timers

    // ---- reply engine (frame/reply_bar.cpp; rules: logic/reply_engine.cpp)
    // The reply bar (tag 2003) offering the choice set of a branch; a pick resolves the reply.
    void createReplyBar(int branchId, const eng::Value& choices);
    void createReplyBar();  // closed and disabled: no choice is due
    void onReplyOpenTapped();  // "btnOpen": opens or closes the panel; the first tap ends the tutorial
    bool replyBarIsOpen() const;
    // Opens the panel as "btnOpen" would, without its sound; false when no choice is due.
    bool openReplyBarQuietly();
    // The end of a touch on a choice button: the pick and its outcome.
    void resolveChoice(const std::shared_ptr<eng::Button>& button, int branchId, int position,
                       const eng::Value& choices);
    void addReplyTmeet(int follower);      // the follower's answer to the last reply arrives
    int getReplyNumber(int follower);      // the player's replies in the follower's thread
    int getCurrentTmeetIndex(int follower);  // the follower's current timeline posting group; -99 none
    void updateRemainingReply();           // the header's reply-speed status: always full
    // ---- end reply engine

    // ---- follower outcomes (frame/fire_gauge.cpp, frame/follower_release.cpp; rules: logic/follower_outcomes.cpp)
    void updateFireGauge(int fireFlag);        // moves the current follower's gauge, then animates the bar
    void moveFireGauge(int fireFlag);          // the stored gauge only, not flushed: a pick's own group
    void startFireGaugeAnimation();            // the bar walks to the stored gauge
    void createFireGauge();                    // the gauge node (tag 2004) of the current follower
    void updateFireGagueAnimation(float dt);   // one percent toward the stored gauge per step
    void followerRelease(int branchId);        // the chain: some branches release the next follower
    void followerItemRelease(int follower);    // a release out of turn, into the talk list
    void retryFollower(int follower);          // the follower's story starts again from its first line
    void retryFollowerReply(int follower);     // takes back the last reply (and its answer)
    bool isScorvane(const std::string& code);  // a flaming follower's own post, left off the timeline
    // ---- end follower outcomes

    // ---- header, footer and badges (frame/header_footer.cpp)
    enum class FooterTab { Timeline, Talk, News, Mail, Mypage };
    // Where a header back button or a footer tab leads; type -1: the tap changes no screen.
    struct ScreenMove {
        int type = -1;
        eng::Transition transition;
    };
    void createHeader();                 // the header (tag 2001) of the current screen type
    void updateHeader();                 // the thread's retry button and back badge; clears the back flag
    void createFooter();                 // the footer (tag 2002): tabs, the dimmed section, silent badges
    void updateFooterBadge(bool sound);  // redraws the badges; sound 28 when asked and one was drawn
    int getTalkMenuBadgeCount();         // followers 1-7 waiting for the player's answer
    int getNewsMenuBadgeCount();         // flaming followers 1-6 whose news item is unread
    bool isMenuBadge(int follower);      // the follower spoke last and waits for the player
    void onFooterTab(FooterTab tab);     // a tap on one of the five tabs
    void onHeaderBack();                 // "btnBack" of the thread, news detail, mail and tmeet detail
    // The player's back: the topmost dialog's or picture's close, else the header's back or a home
    // page's; nothing where there is none (the timeline, a dialog that only a choice closes).
    void goBack() override;
    void onHeaderShare();                // "btnShare" of the timeline: the share sheet
    void tapHeaderRetry();               // "btnRetry" of the thread and the mail: the retry dialog
    std::shared_ptr<eng::Button> footerButton(FooterTab tab) const;
    // A badge on a footer tab: the number when count > 0, else the exclamation mark.
    void drawMenuBadge(const std::shared_ptr<eng::Button>& button, int count, float dx);
    // The screen a tab leads to from `screen`, `prev` being the screen before it (mail: once released).
    static ScreenMove footerTabMove(FooterTab tab, int screen, int prev);
    // The screen the back button of `screen` leads to; `origin` is where the thread or mail was opened.
    static ScreenMove headerBackMove(int screen, int origin);
    // ---- end header

    // ---- dialogs (frame/dialogs.cpp)
    // Every dialog is one layout added at z-order 15 with tag 1005; its root is named after its
    // file ("DialogEnd" for "res/DialogEnd.csb") and its "bg" takes every touch below it.
    void createNormalEndDialog(int follower, bool retry);  // a follower's normal end; retry offered or not
    void createGameOverDialog(int type);          // "game_over%02d": 0, 1 blocked, 2-4 gone up in flames
    void createRetryDialog();                     // asks whether mFollowerId's story starts again
    void createClearDialog();                     // a follower 1-5 cleared
    void createProfileDialog(int follower);       // the follower's portrait and profile, once per follower
    void createTutorial00();                      // first tutorial page; its close opens the second
    void createTutorial01();                      // second tutorial page
    void createTmeetNotice();                     // the tutorial's first notice; its close points an arrow
    void createTrueEndDialog();                   // after the true ending: thanks and a review request
    void createNotMailDialog();                   // the mail tab before follower 6 has arrived
    void createNormalDialog(const std::string& text, int size);  // a message with one close button
    void createHelpDialog();                      // four help pages walked with two arrows
    void createCreditDialog();                    // credits and the official account's link
    void createOfficelTwitter();                  // the official account's invitation
    void createReviewDialog();                    // asks for a review in the app store
    void hideDialog(const eng::NodePtr& node);    // fades the dialog out in 0.1 s, then removes it
    // The layout file a dialog was built from ("res/DialogEnd.csb"); empty for any other node.
    static std::string dialogFileOf(const eng::Node& node);
    // The dialog built from `file` (with its panel "bg/spriteDialog" in *panel), placed on the
    // screen's top edge with its "show" animation ready; null when the file cannot be loaded.
    eng::NodePtr loadDialog(const std::string& file, eng::NodePtr* panel);
    void showDialog(const eng::NodePtr& dialog);  // plays "show" once and adds it (z 15, tag 1005)
    // Steps of the dialogs above.
    void createClosingDialog(const std::string& file);      // the layout only, with "btnClose"
    void createReviewingDialog(const std::string& file);    // "btnReview" opens the store page
    void wireOfficialAccountDialog(const eng::NodePtr& dialog, const eng::NodePtr& panel);
    eng::LabelPtr dialogLabel(const std::string& text, int size, float width);  // centred, wrapped
    eng::NodePtr endTextView(const std::string& text, eng::Size panel);  // the end text, scrolling
    void closeEndDialog(int follower, const eng::NodePtr& dialog);      // the end dialog's "btnClose"
    void answerRetryNo(const eng::NodePtr& dialog, const std::shared_ptr<eng::Button>& btnNo);
    void turnHelpPage(const eng::NodePtr& panel, bool right);            // the help dialog's arrows
    // ---- end dialogs

    // ---- tmeet cells (frame/tmeet_cell.cpp)
    // A finished cell for the code (frame/tl_layout.hpp); on the talk list (type 9) the
    // conversation summary. Grows the main list's content height and mListHeight by the new
    // cell; the caller appends the cell to mMainList.
    std::shared_ptr<class TlLayout> getTimeLineCell(std::string code);
    // The picture of a post enlarged over the screen (tag 5011) until its close mark is tapped.
    void showPictureViewer(const std::string& file, float cellScale);
    // Empties the talk list and refills it, the newest conversation first (frame/talk_list.cpp).
    void reloadTalkList();
    // The screen's main list of cells (tag 2000, z-order 5): mListVisibleHeight high, hanging
    // from `top`, no scroll bar, bouncing; its inner container starts innerHeight high.
    void createMainList(float top, float innerHeight);
    // Once the header is in: the main list hangs right under it, `bottom` above the window's foot.
    void fitMainListUnderHeader(float bottom);
    // The main list filling the space between the header and the footer (both built first).
    void createMainListBetweenBars();
    // ---- end tmeet cells

    // ---- profile editor (frame/profile_editor.cpp): laid over the opening and my page
    // The name, id and icon editor laid over the current screen (z-order 15, tag 1005). The boxes
    // hand an entry to mUserName / mUserId only on return; nothing is stored before its OK.
    void createProfilePage(bool fromMyPage);
    static bool checkTextValidate(const std::string& text);  // the id rule: 1+ of the 64 characters
    void editingDidBegin(eng::TextField* field) override;
    void editingDidEnd(eng::TextField* field) override;
    void textChanged(eng::TextField* field, const std::string& text) override;
    void editingReturn(eng::TextField* field) override;  // the player confirms an entry
    // ---- end profile editor

    // ---- home page (screens/tm_home_scene.cpp)
    // The home page of mFollowerId: cover, profile with the two ending replays, then the posts,
    // the blocked notice or the empty notice. Rebuilt at set-up and when the follower posts. The
    // feed asks any screen; only the home page (TmHomeScene) has a page to rebuild.
    virtual void reloadHomePage() {}
    void sortHomeList();  // appends the follower's own posts to the page, newest first
    // ---- end home page

    // ---- mail (frame/mail_cell.cpp)
    // A chat bubble of follower 6's mail thread for the code; grows the main list's content height
    // and mListHeight by the new cell. The caller appends the cell to mMainList.
    std::shared_ptr<class TlLayout> getMailCell(std::string code);
    // ---- end mail

    // ---- rewarded video (frame/rewarded_video.cpp)
    // After some replies the header offers a video; watched to the end, it takes the reply back.
    void registerForVideo();       // at construction: "movie_show", and the kit's delegate if it serves
    void showHeaderMovie();        // the header's video button comes down, wired to the offer dialog
    void createMovie2Dialog();     // the offer; the video starts by itself unless it is closed first
    void watchMovie();             // the watch step: music saved and stopped, the video played
    void callbackMovieFinished(void* data);  // "movie_show": the end of a video, once per video
    void movieAdsCallBack() override;  // a network's video has closed: posts "movie_show"
    void createMovieRetryDialog();  // the reply has been taken back
    // The game stands still under a playing video: the once-per-second tick (feed, answer
    // countdowns) is held and starts again afterwards. Either may be called twice.
    void pauseForVideo() override;
    void resumeAfterVideo() override;
    // The rewarded-video kit's delegate (services/video_kit_delegate.hpp).
    void prepareSuccess(const std::string& appId) override;
    void startPlaying(const std::string& appId, const std::string& network) override;
    void finishedPlaying(const std::string& appId) override;
    void failedPlaying(const std::string& appId) override;
    void adClose(const std::string& appId) override;
    // ---- end rewarded video

    // ---- sound (frame/screen_music.cpp)
    void setBgm();

    // ---- device services (frame/device_callbacks.cpp)
    void postShareCallBack() override;  // the share sheet has closed and the game is back
    // A short note over the foot of the screen, gone by itself.
    void showToast(const std::string& text) override;
    // ---- end device services

    // ---- members other screens and Parts fill
    eng::NodePtr mStoryRoot;
    eng::Store* mStore = nullptr;
    eng::Value mSettings;
    float mListHeight = 0;
    float mListVisibleHeight = 0;
    std::shared_ptr<eng::ListView> mMainList;
    eng::NodePtr mHeader;
    eng::NodePtr mFooter;
    eng::NodePtr mReplyBar;
    eng::NodePtr mChoicePanel;
    std::shared_ptr<eng::Button> mBtnTimeline, mBtnTalk, mBtnNews, mBtnMail, mBtnMypage;
    std::shared_ptr<eng::ProgressBar> mFireGauge;
    int mHelpPage = 0;
    int mTrueEndPage = 0;
    std::string mUserName = "炎";
    std::string mUserId = "homu_homu";
    int mUserIcon = 1;
    eng::TouchListenerPtr mTouchListener;
    int mOwnScreenType = 0;  // the screen type this screen was built as; the navigation state moves on
    // ---- members added by the subsystems (each in its own block)
    // reply engine
    bool mVideoAfterBlock = false;  // the last resend offer followed a block
    bool mEndRollPending = false;   // follower 6's end dialog leads on to the end roll
    // dialogs
    bool mEndDialogRetry = false;  // an end dialog offering a retry has been shown on this screen
    // opening (story/opening_scene.cpp)
    int mOpeningStep = 0;  // the next text of the opening to show, 0 to 6
    // home page
    bool mHomeReady = false;       // false while the page is rebuilt
    float mHomeScrollBase = 0;     // the list's inner position at its first scroll event; 0 not yet
    float mHomeScrollLast = 0;     // the inner position at the previous container move
    // rewarded video
    bool mVideoRetryPending = false;  // a resend video has been started
    bool mVideoHandled = false;       // the end of the current video has been handled
    int mSavedBgmId = 0;              // the music playing when the video started
    bool mVideoPaused = false;        // the tick is held under a playing video
    // ---- end members

protected:
    // Steps of building that need the screen to be owned by a shared pointer.
    void initFrame();

private:
    void turnTrueEndPage();
};
using CommonPtr = std::shared_ptr<Common>;
