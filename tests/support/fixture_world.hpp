// The world every screen test starts from: the game's runtime as the program builds it
// (app/runtime.hpp), a fresh save, a fixture story as "settings.plist", the game's files and the
// built pictures on the search path, recorded audio, a recording host, the clock and chance set,
// and the log recorded. All of it is put back after the test, the runtime last.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/runtime.hpp"
#include "engine/audio_engine.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/log.hpp"
#include "frame/common.hpp"
#include "host/recording_host.hpp"
#include "services/platform.hpp"
#include "state/keys.hpp"
#include "headless_video.hpp"
#include "temp_store.hpp"

namespace tmtest {

class FixtureWorld : public HeadlessVideoTest {
protected:
    static constexpr float kFrame = 1.f / 60.f;
    static constexpr int64_t kEpoch = 1767225600;  // 2026-01-01 00:00 UTC, 09:00 in the story's zone

    // Which sound table plays: the fixtures' short tones, or the game's own numbering.
    enum class Sounds { fixture, game };

    // `story` is a file of fixtures/story.
    explicit FixtureWorld(std::string story, Sounds sounds = Sounds::fixture)
        : mStory(std::move(story)), mSounds(sounds) {}

    void SetUp() override {
        HeadlessVideoTest::SetUp();
        mRuntime.emplace();
        auto& files = eng::FileUtils::get();
        std::string root = std::string(TM_FIXTURES) + "/../..";
        for (std::string p : {root, root + "/res", std::string(TM_ASSET_DIR), std::string(TM_ASSET_DIR) + "/res"})
            files.addSearchPath(p);
        files.setOverride("settings.plist", std::string(TM_FIXTURES) + "/story/" + mStory);
        if (mSounds == Sounds::fixture)
            files.setOverride("sounds.plist", std::string(TM_FIXTURES) + "/sound/sounds.plist");
        audio.init(true);
        mRuntime->attach(Platform{&*store, &audio, &host});
        eng::Clock::get().useSimulated(kEpoch);
        eng::Clock::get().seed(7);
        eng::setLogQuiet(true);
        eng::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }

    void TearDown() override {
        eng::Director::destroy();  // the screens go while the log still records them
        eng::setLogSink(nullptr);
        eng::setLogQuiet(false);
        auto& files = eng::FileUtils::get();
        files.setOverride("settings.plist", "");
        files.setOverride("sounds.plist", "");
        mRuntime.reset();
        HeadlessVideoTest::TearDown();
    }

    // A new director drawing into the headless window: drops a screen change a tap asked for.
    void freshDirector() {
        eng::Director::destroy();
        eng::Director::get().setRenderer(&video().renderer());
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::get().step(kFrame);
    }

    // A finger down and up on the middle of the node, through the real touch dispatch.
    void tap(const eng::NodePtr& node) {
        ASSERT_TRUE(node);
        auto box = node->getWorldBoundingBox();
        eng::Vec2 centre{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
        auto& touches = eng::Director::get().touches();
        touches.began(centre);
        touches.ended(centre);
    }

    // The layout files of the dialogs open on the screen, bottom first ("res/DialogEnd.csb").
    std::vector<std::string> dialogs() const {
        std::vector<std::string> out;
        for (auto& c : screen->getChildren())
            if (auto file = Common::dialogFileOf(*c); !file.empty()) out.push_back(file);
        return out;
    }

    bool loggedLine(const std::string& line) const {
        return std::find(logged.begin(), logged.end(), line) != logged.end();
    }

    // The save by key, each write flushed at once: set(keys::tutorialEnd, true).
    template <class T>
    void set(const state::Key<T>& key, std::type_identity_t<T> v) {
        state::set(*store, key, v);
        store->flush();
    }
    template <class T>
    T get(const state::Key<T>& key) {
        return state::get(*store, key);
    }
    // Any store, as the save's own calls (which the names above would hide): get(*store, key).
    template <class T>
    static void set(eng::Store& s, const state::Key<T>& key, std::type_identity_t<T> v) {
        state::set(s, key, v);
    }
    template <class T>
    static T get(const eng::Store& s, const state::Key<T>& key) {
        return state::get(s, key);
    }

    TempStore store;
    eng::AudioEngine audio;
    host::RecordingHost host;
    std::shared_ptr<Common> screen;
    std::vector<std::string> logged;

private:
    std::string mStory;
    Sounds mSounds;
    std::optional<app::GameRuntime> mRuntime;
};

}  // namespace tmtest
