// A running screen for the reply engine and the follower outcomes: a plain Common frame of the
// screen type asked for, on a fresh save, with the story "reply.plist", the built pictures, a
// main list (tag 2000), the clock and chance set, and the log and host calls recorded.
#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/layout_loader.hpp"
#include "engine/node_path.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"
#include "fixture_world.hpp"
#include "stored_lists.hpp"

namespace tmtest {

class ReplyScreenTest : public FixtureWorld {
protected:
    ReplyScreenTest() : FixtureWorld("reply.plist") { set(state::keys::tutorialEnd, true); }  // past the tutorial

    // The screen of `type` for `follower`, running, with an empty main list over the reply bar.
    Common& open(int type, int follower) {
        auto* gm = GameManager::getInstance();
        gm->mScreenType = type;
        gm->mFollowerId = follower;
        auto scene = Common::createScene<Common>();
        eng::Director::get().runWithScene(scene);
        screen = std::dynamic_pointer_cast<Common>(scene->getChildren().back());
        auto list = eng::ListView::create();
        eng::Size win = eng::Director::get().getVisibleSize();
        list->setContentSize({win.width, win.height - 116 - 75});
        list->setAnchorPoint({0, 1});
        list->setPosition(0, win.height - 116);
        screen->mMainList = list;
        screen->addChild(list, 5, 2000);
        return *screen;
    }

    void seconds(double s) { frames(int(s * 60 + 0.5)); }

    std::shared_ptr<eng::Button> button(const std::string& name) {
        return std::dynamic_pointer_cast<eng::Button>(eng::findNodeByPath(screen->mReplyBar, name));
    }

    // Opens the choice panel and picks the choice at `position`, as a player does.
    void choose(int position) {
        if (screen->mChoicePanel->getPositionY() <= 100) {
            tap(button("btnOpen"));
            seconds(0.3);
        }
        char name[16];
        std::snprintf(name, sizeof name, "btnChoice%02d", position);
        tap(button(name));
    }

    void writeThread(int f, const std::vector<std::array<int, 3>>& lines) { tmtest::writeThread(*store, eng::Clock::get(), f, lines); }
    std::vector<std::string> thread(int f) { return threadLines(*store, f); }
    std::vector<std::string> timeline() { return timelineLines(*store); }

    eng::Value choiceSet(int f, int branch) { return state::choiceSet(screen->mSettings, f, branch); }
    bool blocked() const { return screen->getChildByTag(5010) != nullptr; }
};

}  // namespace tmtest
