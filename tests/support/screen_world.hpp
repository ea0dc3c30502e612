// The small world of the screen tests: a real screen of the class asked for, running on a
// fresh store, with the story "screens.plist", the built pictures, recorded audio, a recording
// host, the clock and chance under the test's control. Taps go through the real touch dispatch.
#pragma once
#include <string>
#include <vector>

#include "engine/node_path.hpp"
#include "engine/ui_button.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/tl_layout.hpp"
#include "state/tmeet_code.hpp"
#include "fixture_world.hpp"

namespace tmtest {

class ScreenWorld : public FixtureWorld {
protected:
    ScreenWorld() : FixtureWorld("screens.plist") { set(state::keys::tutorialEnd, true); }  // past the tutorial

    // A new screen of class T as screen `type`, reached from `prev`, showing `follower`; its
    // entry transition has finished.
    template <class T>
    Common& open(int type, int follower = 1, int prev = kScreenTimeline) {
        auto* gm = GameManager::getInstance();
        gm->mScreenType = type;
        gm->mPrevScreenType = prev;
        gm->mFollowerId = follower;
        freshDirector();
        auto scene = Common::createScene<T>();
        eng::Director::get().runWithScene(scene);
        frames(1);
        screen = std::static_pointer_cast<Common>(scene->getChildren().at(0));
        audio.clearEvents();
        host.clear();
        return *screen;
    }

    eng::NodePtr find(const std::string& path) const { return eng::findNodeByPath(screen, path); }
    eng::ButtonPtr button(const std::string& path) const { return std::dynamic_pointer_cast<eng::Button>(find(path)); }

    using FixtureWorld::tap;
    void tap(const std::string& path) { tap(find(path)); }

    const std::vector<eng::NodePtr>& items() const { return screen->mMainList->getItems(); }
    // The codes of the cells of the main list, top first.
    std::vector<std::string> cellCodes() const {
        std::vector<std::string> out;
        for (auto& item : items())
            if (auto cell = std::dynamic_pointer_cast<TlLayout>(item)) out.push_back(cell->mTmeetCode);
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
};

}  // namespace tmtest
