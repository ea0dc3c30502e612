// The small world of the header, footer and dialog tests: a plain screen of a chosen type on the
// running scene, a fresh store, the dialogs story, the shipped sound table with recorded audio, a
// recording host and the headless window. Taps go through the real touch dispatch.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio_engine.hpp"
#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/log.hpp"
#include "engine/node_path.hpp"
#include "engine/plist.hpp"
#include "engine/ui_button.hpp"
#include "frame/common.hpp"
#include "frame/platform.hpp"
#include "host/recording_host.hpp"
#include "state/keys.hpp"
#include "headless_video.hpp"
#include "../temp_store.hpp"

namespace tmtest {

class DialogWorld : public HeadlessVideoTest {
protected:
    void SetUp() override {
        HeadlessVideoTest::SetUp();
        std::string root = std::string(TM_FIXTURES) + "/../..";
        auto& files = eng::FileUtils::get();
        files.addSearchPath(root);
        files.addSearchPath(root + "/res");
        files.addSearchPath(TM_ASSET_DIR);
        files.addSearchPath(TM_ASSET_DIR "/res");
        files.setOverride("settings.plist", std::string(TM_FIXTURES) + "/story/dialogs.plist");
        audio.init(true);
        Platform::get() = Platform{&*store, &audio, &host};
        GameManager::getInstance()->reset();
        eng::setLogQuiet(true);
        readSoundTable();
        freshDirector();
    }
    void TearDown() override {
        eng::Director::destroy();
        eng::setLogQuiet(false);
        Platform::get() = Platform{};
        eng::FileUtils::get().setOverride("settings.plist", "");
        HeadlessVideoTest::TearDown();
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

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::get().step(1.f / 60.f);
    }

    // A finger down and up on the centre of the node the path names below the screen.
    void tap(const std::string& path) {
        auto node = find(path);
        ASSERT_TRUE(node) << "no node " << path;
        tapAt(node);
    }
    void tapAt(const eng::NodePtr& node) {
        auto box = node->getWorldBoundingBox();
        eng::Vec2 centre{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
        auto& touches = eng::Director::get().touches();
        touches.began(centre);
        touches.ended(centre);
    }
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

    // The layout files of the dialogs on the screen, bottom to top.
    std::vector<std::string> dialogs() const {
        std::vector<std::string> out;
        for (auto& c : screen->getChildren())
            if (auto f = Common::dialogFileOf(*c); !f.empty()) out.push_back(f);
        return out;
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
    eng::ScenePtr scene;
    std::shared_ptr<Common> screen;

private:
    void freshDirector() {
        eng::Director::destroy();
        eng::Director::get().setRenderer(&video().renderer());
    }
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
