#include "app/launcher.hpp"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/app_main.hpp"
#include "app/script_runner.hpp"
#include "app/test_scene.hpp"
#include "engine/application.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/store.hpp"
#include "engine/ui_scroll_view.hpp"
#include "engine/ui_text_field.hpp"
#include "frame/game_manager.hpp"
#include "frame/platform.hpp"
#include "state/key_lookup.hpp"
#include "state/story_data.hpp"

namespace app {

const char* resourceRootDefault();  // set at build time

std::string resourceRoot() {
    // Beside the executable first (an installed game), then the source tree it was built from.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir : {exe.parent_path(), exe.parent_path().parent_path()})
            if (std::filesystem::exists(dir / "res" / "settings.plist")) return dir.string();
    }
    return resourceRootDefault();
}

namespace {

void setUpTimeAndChance(const Options& o) {
    auto& clock = eng::Clock::get();
    if (o.clock) {
        clock.useSimulated(*o.clock);
    } else if (o.headless) {
        // Headless time moves only with game time, starting from now.
        clock.useSimulated(std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count());
    }
    if (o.seed) clock.seed(*o.seed);
}

void setUpResources(const Options& o) {
    auto& files = eng::FileUtils::get();
    std::string root = resourceRoot();
    files.addSearchPath(root);
    files.addSearchPath(root + "/res");
    // The pictures and sounds the build draws and synthesises, after the hand-made files.
    files.addSearchPath(TM_ASSET_DIR);
    files.addSearchPath(TM_ASSET_DIR "/res");
    if (!o.story.empty()) files.setOverride("settings.plist", std::filesystem::absolute(o.story).string());
}

std::unique_ptr<eng::Store> openStore(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    auto store = eng::Store::open(dir + "/save.db", &error);
    if (!store) std::fprintf(stderr, "tmitter: cannot open the save in %s: %s\n", dir.c_str(), error.c_str());
    return store;
}

// The process ends and the game starts again on the same store, with the rest of the script.
[[noreturn]] void restartWith(Options o, const std::vector<std::string>& rest, const std::string& dataDir) {
    std::string script = dataDir + "/.restart-script";
    {
        std::ofstream out(script, std::ios::trunc);
        for (auto& l : rest) out << l << "\n";
    }
    o.dataDir = dataDir;
    o.script = script;
    if (eng::Clock::get().simulated()) o.clock = eng::Clock::get().now();
    o.seed = eng::Clock::get().random();
    std::vector<std::string> args = toArguments(o);
    std::vector<char*> argv;
    static std::string self = "tmitter";
    argv.push_back(self.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    execv("/proc/self/exe", argv.data());
    std::perror("tmitter: restart failed");
    std::_Exit(2);
}

// The whole story file is checked once before anything is shown; a story that passes can never
// crash the game, one that fails is refused with every problem listed.
bool storyIsPlayable() {
    auto problems = state::checkStoryFile();
    for (auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty()) std::fprintf(stderr, "tmitter: the story file cannot be played (%zu problems)\n", problems.size());
    return problems.empty();
}

void addGameCommands(ScriptRunner& runner) {
    runner.addCommand("expect-screen", [](const ScriptLine& l, std::string& m) {
        if (l.words.size() != 1) {
            m = "usage: expect-screen TYPE";
            return LineResult::Error;
        }
        int type = GameManager::getInstance()->mScreenType;
        if (std::to_string(type) == l.words[0]) return LineResult::Ok;
        m = "the screen is of type " + std::to_string(type);
        return LineResult::Failed;
    });
}

}  // namespace

int launch(const Options& options) {
    setUpTimeAndChance(options);
    setUpResources(options);
    if (!options.testScene && !storyIsPlayable()) return 2;
    std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;

    eng::Application application;
    std::string error;
    eng::AppConfig config;
    config.headless = options.headless;
    if (!application.init(config, &error)) {
        std::fprintf(stderr, "tmitter: %s\n", error.c_str());
        return 1;
    }
    application.onWheel = eng::ScrollView::wheelAt;
    application.onTextEvent = eng::TextField::handleEvent;
    auto store = openStore(dataDir);
    if (!store) return 1;
    Platform::get() = Platform{store.get(), &application.audio(), nullptr};

    if (options.testScene) {
        eng::Director::get().runWithScene(makeTestScene());
    } else {
        application.onBackground = [] { AppMain::getInstance()->applicationDidEnterBackground(); };
        application.onForeground = [] { AppMain::getInstance()->applicationWillEnterForeground(); };
        AppMain::getInstance()->applicationDidFinishLaunching();
    }

    std::unique_ptr<ScriptRunner> runner;
    if (!options.script.empty()) {
        ScriptRunner::Hooks hooks;
        hooks.store = [&] { return store.get(); };
        hooks.keyValue = [&](const std::string& key) { return state::describeKey(*store, key); };
        hooks.background = [&] { if (application.onBackground) application.onBackground(); };
        hooks.foreground = [&] { if (application.onForeground) application.onForeground(); };
        hooks.restart = [&](const std::vector<std::string>& rest) {
            if (application.onBackground) application.onBackground();
            store.reset();  // the process ends: what was not flushed is gone
            application.shutdown();
            restartWith(options, rest, dataDir);
        };
        runner = std::make_unique<ScriptRunner>(application, hooks);
        addGameCommands(*runner);
        if (!runner->load(options.script, &error)) {
            std::fprintf(stderr, "tmitter: %s\n", error.c_str());
            return 2;
        }
    }

    if (options.headless) {
        int status = runner ? runner->runAll() : 0;
        if (application.onBackground) application.onBackground();
        return status;
    }
    application.run([&](float dt) {
        if (runner && !runner->tick(dt) && runner->status() != 0) application.quit();
    });
    return runner ? runner->status() : 0;
}

}  // namespace app
