// Building each in-game screen (types 6 to 14) headless as navigation builds it: the scene
// factory, then the new scene entering the stage. Each is measured on a save whose timeline holds
// 10,000 entries and, beside it, on one of 100; both saves are written by the game's own feed on
// the story under test, with the same followers, threads and releases, and differ only in how
// long the feed has run. The screen left behind is taken down outside the measured time.
// Then the frames drawn while a finger drags a list: the timeline with 12 and with 82 posts, and
// a thread of 41 lines, counted in calls to the graphics device per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>

#include "bench/support/game_world.hpp"
#include "bench/support/scratch_dir.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/renderer.hpp"
#include "engine/ui_list_view.hpp"
#include "frame/game_manager.hpp"
#include "services/platform.hpp"
#include "state/keys.hpp"
#include "state/story_data.hpp"
#include "state/tmeet_code.hpp"
#include "state/tmeet_lists.hpp"

using bench::GameWorld;
using namespace state;

namespace {

constexpr int kFollowers = 7;
constexpr int kMailFollower = 6;
constexpr int kFeedInterval = 30;  // game seconds between two posts of the feed

// ---- the saves

struct Save {
    std::unique_ptr<eng::Store> store;
    std::string detailCode;  // a special tmeet that opens a detail view
    std::string error;
};

bench::ScratchDir& saveDir() {
    static bench::ScratchDir dir("screens");
    return dir;
}

// The first special tmeet of the story that has posts under it, dated now.
std::string detailTmeet(const eng::Value& settings) {
    for (int f = 1; f <= kFollowers; ++f) {
        const eng::Value& groups = specialGroups(settings, f);
        for (size_t b = 0; b < groups.size(); ++b)
            for (size_t i = 0; i < groups[b].size(); ++i)
                if (groups[b][i].has("detail_id"))
                    return newTmeetCode(eng::Clock::get(), f, kClassSpecial, int(b), int(i));
    }
    return "";
}

// After the tutorial, every follower out with the opening line of its thread, its thread opened
// from the talk list and its profile seen; every mob and special tmeet released.
void followersOut(Common& screen) {
    eng::Store& store = *screen.mStore;
    set(store, keys::tutorialEnd, true);
    set(store, keys::showOpening, true);
    for (int f = 1; f <= kFollowers; ++f) {
        set(store, keys::followerRelease(f), true);
        set(store, keys::followerAddTalklist(f), true);
        set(store, keys::followerProfileDialog(f), true);
        if (get(store, keys::replyLineIndex(f)) == 0)
            appendReplyLine(store, f, newTmeetCode(eng::Clock::get(), f, kClassThread, 0, 0));
    }
    store.flush();
    for (int f = 1; f <= kFollowers; ++f) screen.mobFollowerRelease(f);
}

// The feed posts every thirty seconds of game time until the timeline holds `entries`.
void feedUntil(Common& screen, int entries) {
    eng::Store& store = *screen.mStore;
    for (int draws = 0; get(store, keys::timeLineIndex) < entries; ++draws) {
        if (draws > entries * 10) return;  // the feed posts nothing on this story
        eng::Clock::get().advance(kFeedInterval);
        screen.addTimeLineTmeet();
    }
}

// Follower 1's thread grown to `lines` lines: its posts and the player's answers in turn.
void threadOf(Common& screen, int lines) {
    eng::Store& store = *screen.mStore;
    const eng::Value& posts = screen.mSettings["branch_tmeet"][0];
    const eng::Value& answers = screen.mSettings["branch"][0];
    if (posts.size() == 0 || answers.size() == 0) return;
    for (int i = get(store, keys::replyLineIndex(1)); i < lines; ++i) {
        auto k = i / 2;
        bool post = i % 2 == 0;
        appendReplyLine(store, 1, post ? newTmeetCode(eng::Clock::get(), 1, kClassThread, 0, int(k % posts.size()))
                                       : newTmeetCode(eng::Clock::get(), 1, kClassReply, int(k % answers.size()), 0));
    }
    store.flush();
}

// The timeline cut to its newest `keep` posts, as a shorter game of the same story would show them.
void keepNewest(eng::Store& store, int keep) {
    int count = get(store, keys::timeLineIndex);
    if (keep <= 0 || keep >= count) return;
    for (int i = 0; i < keep; ++i) set(store, keys::timeLine(i), get(store, keys::timeLine(count - keep + i)));
    set(store, keys::timeLineIndex, keep);
    store.flush();
}

Save makeSave(GameWorld& world, int entries, int threadLines = 0, int keep = 0) {
    Save save;
    std::string name = "save" + std::to_string(entries) + "-" + std::to_string(threadLines) + "-" +
                       std::to_string(keep) + ".db";
    save.store = eng::Store::open(saveDir().file(name), &save.error);
    if (!save.store) return save;
    Platform::get().store = save.store.get();
    GameManager::getInstance()->reset();
    GameManager::getInstance()->mScreenType = kScreenTalk;  // no list follows the posts
    auto screen = world.show();
    if (!screen) {
        save.error = "the plain screen could not be built";
        return save;
    }
    followersOut(*screen);
    feedUntil(*screen, entries);
    threadOf(*screen, threadLines);
    if (get(*save.store, keys::timeLineIndex) < entries) save.error = "the feed did not fill the timeline";
    keepNewest(*save.store, keep);
    if (get(*save.store, keys::replyLineIndex(1)) < threadLines) save.error = "the thread could not be grown";
    save.detailCode = detailTmeet(screen->mSettings);
    return save;
}

Save& saveWith(GameWorld& world, int entries, int threadLines = 0, int keep = 0) {
    static std::map<std::tuple<int, int, int>, Save> saves;
    auto key = std::make_tuple(entries, threadLines, keep);
    auto found = saves.find(key);
    if (found == saves.end()) found = saves.emplace(key, makeSave(world, entries, threadLines, keep)).first;
    return found->second;
}

// ---- the screens

// Where the player comes from and what the screen shows, as the screen that opens it sets it.
void arriveAt(int type, const Save& save) {
    GameManager& gm = *GameManager::getInstance();
    gm.reset();
    gm.mPrevScreenType = kScreenTalk;
    gm.mScreenType = type;
    gm.mFollowerId = type == kScreenMail ? kMailFollower : 1;  // the news detail shows article 1
    gm.mDetailTmeetCode = save.detailCode;
}

// The screen on the scene: null when its set-up failed, a plain frame when its factory is missing.
const Common* screenOf(const eng::ScenePtr& scene) {
    for (const auto& child : scene->getChildren())
        if (auto screen = std::dynamic_pointer_cast<Common>(child)) return screen.get();
    return nullptr;
}

std::string notBuilt(int type, const Common* screen) {
    if (!screen) return "screen type " + std::to_string(type) + " could not be built";
    if (typeid(*screen) == typeid(Common)) return "screen type " + std::to_string(type) + " has no class yet";
    return "";
}

void buildScreen(benchmark::State& state) {
    GameWorld& world = GameWorld::get();
    if (!world.ok()) return state.SkipWithError(world.error().c_str());
    int type = int(state.range(0)), entries = int(state.range(1));
    Save& save = saveWith(world, entries);
    if (!save.error.empty()) return state.SkipWithError(save.error.c_str());
    Platform::get().store = save.store.get();
    eng::Director& director = eng::Director::get();
    for (auto _ : state) {
        arriveAt(type, save);
        eng::ScenePtr old = director.getRunningScene();
        if (old) {
            old->onExit();
            old->cleanup();
        }
        auto start = std::chrono::steady_clock::now();
        eng::ScenePtr scene = Common::createScreenScene(type);
        director.runWithScene(scene);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // What the next frame does: the old screen goes, its steps and actions with it.
        old.reset();
        director.step(0);
        const Common* screen = screenOf(scene);
        std::string missing = notBuilt(type, screen);
        if (!missing.empty()) return state.SkipWithError(missing.c_str());
        // What the screen shows, so that the two saves can be seen to fill it alike.
        state.counters["items"] = screen->mMainList ? double(screen->mMainList->getItems().size()) : 0;
    }
}

void screenTypes(benchmark::internal::Benchmark* b) {
    for (int type = kScreenTimeline; type <= kScreenDetail; ++type)
        for (int entries : {100, 10'000}) b->Args({type, entries});
}
BENCHMARK(buildScreen)->Name("screen")->Apply(screenTypes)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- dragging a list

constexpr int kLongTimeline = 82;
constexpr int kThreadLines = 41;
constexpr int kDragFrames = 30;  // half a second each way

// Screen `type` built on a save whose timeline holds the newest `posts` of 82 posts the feed wrote
// (the same first screenful however many are kept); the finger drags its list up by 600 points
// and back, one frame drawn after each move. The time is the mean drawing of a frame (software
// drawing headless); "draw_calls" the most calls of a frame, "draw_calls_mean" their mean.
void dragList(benchmark::State& state) {
    GameWorld& world = GameWorld::get();
    if (!world.ok()) return state.SkipWithError(world.error().c_str());
    int type = int(state.range(0)), posts = int(state.range(1));
    Save& save = saveWith(world, kLongTimeline, kThreadLines, posts);
    if (!save.error.empty()) return state.SkipWithError(save.error.c_str());
    Platform::get().store = save.store.get();
    eng::Director& director = eng::Director::get();
    eng::Renderer& r = *director.renderer();
    arriveAt(type, save);
    if (auto old = director.getRunningScene()) {
        old->onExit();
        old->cleanup();
    }
    eng::ScenePtr scene = Common::createScreenScene(type);
    director.runWithScene(scene);
    for (int i = 0; i < 60; ++i) director.step(1.f / 60);  // the entry and its animations settle
    const Common* screen = screenOf(scene);
    std::string missing = notBuilt(type, screen);
    if (!missing.empty()) return state.SkipWithError(missing.c_str());
    int most = 0;
    double calls = 0, frames = 0;
    auto& touches = director.touches();
    const eng::Vec2 from{320, 900}, to{320, 300};
    for (auto _ : state) {
        touches.began(from);
        double drawing = 0;
        for (int i = 1; i <= 2 * kDragFrames; ++i) {
            float t = float(i <= kDragFrames ? i : 2 * kDragFrames - i) / kDragFrames;
            touches.moved(from + (to - from) * t);
            director.step(1.f / 60);
            auto start = std::chrono::steady_clock::now();
            director.renderIfChanged(true);
            drawing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            most = std::max(most, r.drawCalls());
            calls += r.drawCalls();
            ++frames;
        }
        touches.ended(from);
        state.SetIterationTime(drawing / (2 * kDragFrames));  // one frame's drawing
    }
    state.counters["draw_calls"] = most;
    state.counters["draw_calls_mean"] = frames > 0 ? calls / frames : 0;
    state.counters["items"] = screen->mMainList ? double(screen->mMainList->getItems().size()) : 0;
}
BENCHMARK(dragList)
    ->Name("drag")
    ->Args({kScreenTimeline, 12})
    ->Args({kScreenTimeline, 82})
    ->Args({kScreenReply, 82})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
