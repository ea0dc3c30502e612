// The small world of the screen tests: a real screen of the class asked for, running on a
// fresh store, with the story "screens.plist", the built pictures, recorded audio, a recording
// host, the clock and chance under the test's control. Taps go through the real touch dispatch.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio_engine.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/common.hpp"
#include "frame/platform.hpp"
#include "frame/tl_layout.hpp"
#include "host/recording_host.hpp"
#include "state/keys.hpp"
#include "state/tmeet_code.hpp"
#include "headless_video.hpp"
#include "../temp_store.hpp"

namespace tmtest {

class ScreenWorld : public HeadlessVideoTest {
protected:
    static constexpr float kFrame = 1.f / 60.f;
    static constexpr int64_t kEpoch = 1767225600;

    void SetUp() override {
        HeadlessVideoTest::SetUp();
        auto& files = eng::FileUtils::get();
        mSavedPaths = files.searchPaths();
        std::string root = std::string(TM_FIXTURES) + "/../..";
        for (std::string p : {root, root + "/res", std::string(TM_ASSET_DIR), std::string(TM_ASSET_DIR) + "/res"})
            files.addSearchPath(p);
        files.setOverride("settings.plist", std::string(TM_FIXTURES) + "/story/screens.plist");
        files.setOverride("sounds.plist", std::string(TM_FIXTURES) + "/sound/sounds.plist");
        audio.init(true);
        Platform::get() = Platform{&*store, &audio, &host};
        GameManager::getInstance()->reset();
        eng::Clock::get().useSimulated(kEpoch);
        eng::Clock::get().seed(7);
        eng::setLogQuiet(true);
        set(state::keys::tutorialEnd, true);
    }

    void TearDown() override {
        eng::Director::destroy();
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

    // A new screen of class T as screen `type`, reached from `prev`, showing `follower`; its
    // entry transition has finished.
    template <class T>
    Common& open(int type, int follower = 1, int prev = kScreenTimeline) {
        auto* gm = GameManager::getInstance();
        gm->mScreenType = type;
        gm->mPrevScreenType = prev;
        gm->mFollowerId = follower;
        eng::Director::destroy();
        eng::Director::get().setRenderer(&video().renderer());
        auto scene = Common::createScene<T>();
        eng::Director::get().runWithScene(scene);
        frames(1);
        screen = std::static_pointer_cast<Common>(scene->getChildren().at(0));
        audio.clearEvents();
        host.clear();
        return *screen;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::get().step(kFrame);
    }

    eng::NodePtr find(const std::string& path) const { return eng::findNodeByPath(screen, path); }
    eng::ButtonPtr button(const std::string& path) const { return std::dynamic_pointer_cast<eng::Button>(find(path)); }

    // A finger down and up on the middle of the node.
    void tap(const eng::NodePtr& node) {
        ASSERT_TRUE(node);
        auto box = node->getWorldBoundingBox();
        eng::Vec2 centre{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
        eng::Director::get().touches().began(centre);
        eng::Director::get().touches().ended(centre);
    }
    void tap(const std::string& path) { tap(find(path)); }

    const std::vector<eng::NodePtr>& items() const { return screen->mMainList->getItems(); }
    // The codes of the cells of the main list, top first.
    std::vector<std::string> cellCodes() const {
        std::vector<std::string> out;
        for (auto& item : items())
            if (auto cell = std::dynamic_pointer_cast<TlLayout>(item)) out.push_back(cell->mTmeetCode);
        return out;
    }

    // The layout files of the dialogs open on the screen, bottom first ("res/DialogEnd.csb").
    std::vector<std::string> dialogs() const {
        std::vector<std::string> out;
        for (auto& c : screen->getChildren())
            if (auto file = Common::dialogFileOf(*c); !file.empty()) out.push_back(file);
        return out;
    }

    int effects() const {
        int n = 0;
        for (auto& e : audio.events()) n += e.kind == "effect";
        return n;
    }

    // A code of the story's first day, posted at `sec`.
    static std::string code(int chara, int classId, int branch, int index, int64_t sec, int view = 1) {
        return state::buildTmeetCode("01/01", chara, classId, branch, index, view, sec);
    }
    void timeline(const std::vector<std::string>& codes) {
        for (size_t i = 0; i < codes.size(); ++i) set(state::keys::timeLine(int(i)), codes[i]);
        set(state::keys::timeLineIndex, int(codes.size()));
    }
    void thread(int f, const std::vector<std::string>& codes) {
        for (size_t i = 0; i < codes.size(); ++i) set(state::keys::replyLine(f, int(i)), codes[i]);
        set(state::keys::replyLineIndex(f), int(codes.size()));
    }

    template <class T>
    void set(const state::Key<T>& key, std::type_identity_t<T> v) {
        state::set(*store, key, v);
        store->flush();
    }
    template <class T>
    T get(const state::Key<T>& key) {
        return state::get(*store, key);
    }

    TempStore store;
    eng::AudioEngine audio;
    host::RecordingHost host;
    std::shared_ptr<Common> screen;

private:
    std::vector<std::string> mSavedPaths;
};

}  // namespace tmtest
