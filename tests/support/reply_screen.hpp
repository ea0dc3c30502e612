// A running screen for the reply engine and the follower outcomes: a plain Common frame of the
// screen type asked for, on a fresh save, with the story "reply.plist", the built pictures, a
// main list (tag 2000), the clock and chance set, and the log and host calls recorded.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio_engine.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/common.hpp"
#include "frame/platform.hpp"
#include "host/recording_host.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"
#include "headless_video.hpp"
#include "../temp_store.hpp"

namespace tmtest {

class ReplyScreenTest : public HeadlessVideoTest {
protected:
    static constexpr float kFrame = 1.f / 60.f;
    static constexpr int64_t kEpoch = 1767225600;

    void SetUp() override {
        HeadlessVideoTest::SetUp();
        mSavedPaths = eng::FileUtils::get().searchPaths();
        std::string root = std::string(TM_FIXTURES) + "/../..";
        for (std::string p : {root, root + "/res", std::string(TM_ASSET_DIR), std::string(TM_ASSET_DIR) + "/res"})
            eng::FileUtils::get().addSearchPath(p);
        eng::FileUtils::get().setOverride("settings.plist", std::string(TM_FIXTURES) + "/story/reply.plist");
        eng::FileUtils::get().setOverride("sounds.plist", std::string(TM_FIXTURES) + "/sound/sounds.plist");
        audio.init(true);
        Platform::get() = Platform{&*store, &audio, &host};
        GameManager::getInstance()->reset();
        eng::Clock::get().useSimulated(kEpoch);
        eng::Clock::get().seed(7);
        eng::setLogQuiet(true);
        eng::setLogSink([this](const std::string& line) { logged.push_back(line); });
        state::set(*store, state::keys::tutorialEnd, true);
    }

    void TearDown() override {
        eng::Director::destroy();
        eng::setLogSink(nullptr);
        eng::setLogQuiet(false);
        Platform::get() = Platform{};
        GameManager::getInstance()->reset();
        auto& files = eng::FileUtils::get();
        files.setOverride("settings.plist", "");
        files.setOverride("sounds.plist", "");
        files.clearSearchPaths();
        for (auto& p : mSavedPaths) files.addSearchPath(p);
        HeadlessVideoTest::TearDown();
    }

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

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::get().step(kFrame);
    }
    void seconds(double s) { frames(int(s * 60 + 0.5)); }

    // A finger down and up on the middle of the node, through the real touch dispatch.
    void tap(const eng::NodePtr& node) {
        ASSERT_TRUE(node);
        auto box = node->getWorldBoundingBox();
        eng::Vec2 centre{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
        eng::Director::get().touches().began(centre);
        eng::Director::get().touches().ended(centre);
    }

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

    // Follower f's thread: the opening line, then the lines given as (class, branch, index).
    void writeThread(int f, const std::vector<std::array<int, 3>>& lines) {
        state::appendReplyLine(*store, f, state::newTmeetCode(eng::Clock::get(), f, state::kClassThread, 0, 0));
        for (auto& l : lines)
            state::appendReplyLine(*store, f, state::newTmeetCode(eng::Clock::get(), f, l[0], l[1], l[2]));
        store->flush();
    }

    std::vector<std::string> thread(int f) {
        std::vector<std::string> out;
        int n = state::get(*store, state::keys::replyLineIndex(f));
        for (int i = 0; i < n; ++i) out.push_back(state::get(*store, state::keys::replyLine(f, i)));
        return out;
    }

    std::vector<std::string> timeline() {
        std::vector<std::string> out;
        int n = state::get(*store, state::keys::timeLineIndex);
        for (int i = 0; i < n; ++i) out.push_back(state::get(*store, state::keys::timeLine(i)));
        return out;
    }

    bool loggedLine(const std::string& line) const {
        return std::find(logged.begin(), logged.end(), line) != logged.end();
    }

    // The layout files of the dialogs open on the screen, bottom first ("res/DialogEnd.csb").
    std::vector<std::string> dialogs() const {
        std::vector<std::string> out;
        for (auto& c : screen->getChildren())
            if (auto file = Common::dialogFileOf(*c); !file.empty()) out.push_back(file);
        return out;
    }

    eng::Value choiceSet(int f, int branch) { return state::choiceSet(screen->mSettings, f, branch); }
    bool blocked() const { return screen->getChildByTag(5010) != nullptr; }

    TempStore store;
    eng::AudioEngine audio;
    host::RecordingHost host;
    std::shared_ptr<Common> screen;
    std::vector<std::string> logged;

private:
    std::vector<std::string> mSavedPaths;
};

}  // namespace tmtest
