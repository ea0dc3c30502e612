// Common: the frame of every screen. It holds what every screen needs (the store, its own copy of
// the story, the main list, header, footer, reply bar and fire gauge) and carries the game's
// operations as members so that any screen can post a tmeet, resolve a reply or open a dialog.
// The members are defined in the folder they belong to:
//
//   frame/common.cpp         building, entering, leaving and destroying a screen; touch listener
//   frame/navigation.cpp     scene factories and moving between screens
//   frame/text_helpers.cpp   labels, placeholders and the rounded box
//   state/ (through follower_state.hpp)  follower-state reads
//   logic/                   the feed and tick, reply engine, follower outcomes, reply timers
//   frame/header_footer.cpp  header, footer, badges;  frame/dialogs.cpp  the dialogs
//   frame/tmeet_cell.cpp     the cells of every list of posts
//   sound/sounds.cpp         the screen's music
#pragma once
#include <memory>
#include <string>

#include "engine/director.hpp"
#include "engine/label.hpp"
#include "engine/node.hpp"
#include "engine/store.hpp"
#include "engine/touch.hpp"
#include "engine/value.hpp"
#include "frame/game_manager.hpp"

namespace eng {
class ListView;
class Button;
class ProgressBar;
class DrawNode;
}  // namespace eng

class Common : public eng::Node {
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
    static eng::ScenePtr createScreenScene(int type);

    // ---- text helpers (frame/text_helpers.cpp)
    eng::LabelPtr createWithFont(const std::string& text, const std::string& font, int size);
    void setLabelHeight(const eng::LabelPtr& label, float size);
    static std::string strReplace(const std::string& text, const std::string& from, const std::string& to);
    std::shared_ptr<eng::DrawNode> getDrawBox(eng::Size size, double radius, eng::Color4B color);

    // ---- follower state (state/follower_state.cpp forwards)
    bool isBlocked(int follower);
    int getRamdomFollowerId();
    int getRamdomMobFollowerId();

    // ---- timeline feed (logic/timeline_feed.cpp)
    void secCountDown(float dt);
    // ---- end timeline feed

    // ---- reply timers and notifications (logic/reply_timers.cpp)
    // ---- end reply timers

    // ---- reply engine (logic/reply_engine.cpp)
    // ---- end reply engine

    // ---- follower outcomes (logic/follower_outcomes.cpp)
    // ---- end follower outcomes

    // ---- header, footer and badges (frame/header_footer.cpp)
    // ---- end header

    // ---- dialogs (frame/dialogs.cpp)
    // ---- end dialogs

    // ---- tmeet cells (frame/tmeet_cell.cpp)
    // ---- end tmeet cells

    // ---- sound (sound/sounds.cpp)
    void setBgm();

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
    // ---- members added by the subsystems (each in its own block)
    // ---- end members

protected:
    // Steps of building that need the screen to be owned by a shared pointer.
    void initFrame();

private:
    void turnTrueEndPage();
};
using CommonPtr = std::shared_ptr<Common>;
