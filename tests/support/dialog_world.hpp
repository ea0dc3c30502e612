// The small world of the header, footer and dialog tests: a plain screen of a chosen type on the
// running scene, a fresh store, the dialogs story, the shipped sound table with recorded audio, a
// recording host, the clock and chance set, and the headless window. Taps go through the real
// touch dispatch.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/node_path.hpp"
#include "engine/plist.hpp"
#include "engine/ui_button.hpp"
#include "fixture_world.hpp"

namespace tmtest {

class DialogWorld : public FixtureWorld {
protected:
    DialogWorld() : DialogWorld("dialogs.plist") {}
    explicit DialogWorld(std::string story) : FixtureWorld(std::move(story), Sounds::game) {}

    void SetUp() override {
        FixtureWorld::SetUp();
        readSoundTable();
        freshDirector();
    }

    // A plain screen of that type, running; `prev` is the screen the player came from.
    Common& open(int type, int prev = kScreenTimeline, int follower = 1) {
        auto* gm = GameManager::getInstance();
        gm->mScreenType = type;
        gm->mPrevScreenType = prev;
        gm->mFollowerId = follower;
        freshDirector();  // drops a screen change the last tap asked for
        scene = Common::createScene<Common>();
        eng::Director::get().runWithScene(scene);
        frames(1);
        screen = std::static_pointer_cast<Common>(scene->getChildren().at(0));
        audio.clearEvents();
        return *screen;
    }

    // A finger down and up on the centre of the node the path names below the screen.
    using FixtureWorld::tap;
    void tap(const std::string& path) {
        auto node = find(path);
        ASSERT_TRUE(node) << "no node " << path;
        tap(node);
    }
    void tapAt(const eng::NodePtr& node) { tap(node); }
    // The topmost node of that path: dialogs added later lie on top.
    eng::NodePtr find(const std::string& path) const {
        auto& kids = screen->getChildren();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (auto n = eng::findNodeByPath(*it, path)) return n;
        return nullptr;
    }
    eng::ButtonPtr button(const std::string& path) const {
        return std::dynamic_pointer_cast<eng::Button>(find(path));
    }

    eng::NodePtr topDialog() const {
        eng::NodePtr top;
        for (auto& c : screen->getChildren())
            if (!Common::dialogFileOf(*c).empty()) top = c;
        return top;
    }

    // The sound effects played since the screen opened, by number.
    std::vector<int> effects() const {
        std::vector<int> out;
        for (auto& e : audio.events())
            if (e.kind == "effect" && mEffectByFile.count(e.file)) out.push_back(mEffectByFile.at(e.file));
        return out;
    }
    std::vector<std::string> music() const {
        std::vector<std::string> out;
        for (auto& e : audio.events())
            if (e.kind == "music") out.push_back(e.file);
        return out;
    }
    std::string musicFile(int n) const { return mFileByNumber.count(n) ? mFileByNumber.at(n) : ""; }

    eng::ScenePtr scene;

private:
    void readSoundTable() {
        auto table = eng::readPlistFile(eng::FileUtils::get().fullPathFor("sounds.plist"));
        ASSERT_TRUE(table.value.isMap()) << "no sound table";
        for (auto& [key, file] : table.value.asMap()) {
            std::string full = eng::FileUtils::get().fullPathFor(file.asString());
            mEffectByFile[full] = std::stoi(key);
            mFileByNumber[std::stoi(key)] = full;
        }
    }
    std::map<std::string, int> mEffectByFile;
    std::map<int, std::string> mFileByNumber;
};

}  // namespace tmtest
