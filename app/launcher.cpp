#include "app/launcher.hpp"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "script/ad_commands.hpp"
#include "app/app_main.hpp"
#include "script/cell_commands.hpp"
#include "script/dialog_commands.hpp"
#include "script/measure_commands.hpp"
#include "script/notice_commands.hpp"
#include "script/reply_commands.hpp"
#include "script/route_script.hpp"
#include "app/runtime.hpp"
#include "script/screen_commands.hpp"
#include "script/save_commands.hpp"
#include "app/save_file.hpp"
#include "script/script_runner.hpp"
#include "app/session.hpp"
#include "script/story_commands.hpp"
#include "app/story_reload.hpp"
#include "app/test_scene.hpp"
#include "engine/application.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/log.hpp"
#include "engine/store.hpp"
#include "engine/ui_scroll_view.hpp"
#include "engine/ui_text_field.hpp"
#include "frame/game_manager.hpp"
#ifdef __EMSCRIPTEN__
#include "app/web_page.hpp"
#include "host/web_host.hpp"
#else
#include "app/save_lock.hpp"
#include "app/window_notices.hpp"
#include "host/desktop_host.hpp"
#endif
#include "host/recording_host.hpp"
#include "services/host_callbacks.hpp"
#include "services/house_video.hpp"
#include "services/language_switch.hpp"
#include "services/platform.hpp"
#include "services/shown_screen.hpp"
#include "state/key_lookup.hpp"
#include "state/game_texts.hpp"
#include "state/language.hpp"
#include "state/story_data.hpp"

namespace app {

const char* resourceRootDefault();  // set at build time
const char* assetDirDefault();

ResourceDirs resourceDirs() {
    // An installed game keeps everything in ../share/tmitter beside its own folder, wherever the
    // tree was moved or unpacked; a game in a build folder falls back to where it was built from.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto installed = exe.parent_path().parent_path() / "share" / "tmitter";
        if (std::filesystem::exists(installed / "res" / "settings.plist"))
            return {installed.string(), (installed / "assets").string()};
        for (auto dir : {exe.parent_path(), exe.parent_path().parent_path()})
            if (std::filesystem::exists(dir / "res" / "settings.plist")) return {dir.string(), assetDirDefault()};
    }
    return {resourceRootDefault(), assetDirDefault()};
}

std::string resourceRoot() { return resourceDirs().root; }

namespace {

void setUpTimeAndChance(const Options& o) {
    auto& clock = eng::Clock::get();
    if (o.clock) {
        clock.useSimulated(*o.clock);
    } else if (o.headless || !o.at.empty()) {
        // Headless time moves only with game time, starting from now; so does a window's started
        // at a beat, whose play there let hours of game time pass in a moment.
        clock.useSimulated(std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count());
    }
    if (o.seed) clock.seed(*o.seed);
}

void setUpResources() {
    auto& files = eng::FileUtils::get();
    ResourceDirs dirs = resourceDirs();
    files.addSearchPath(dirs.root);
    files.addSearchPath(dirs.root + "/res");
    // The pictures and sounds the build draws and synthesises, after the hand-made files.
    files.addSearchPath(dirs.assets);
    files.addSearchPath(dirs.assets + "/res");
}

// The device's language: the desktop's locale in a window, the browser's languages in the page;
// none headless, where a script plays the same wherever it runs.
std::optional<state::Language> deviceLanguage(const Options& o) {
    if (o.headless) return std::nullopt;
#ifdef __EMSCRIPTEN__
    return state::languageOfCode(web::browserLanguage());
#else
    return state::languageOfLocale(desktopLocale());
#endif
}

// The story the game plays: the file given, else the edition of the player's language; an edition
// missing from the game's files is said, and the first edition plays.
void chooseStory(const Options& o, state::Language language) {
    auto& files = eng::FileUtils::get();
    eng::log("language %s", state::languageCode(language).c_str());
    state::useGameTexts(state::languageCode(language));  // the game's own words in that language too
#ifdef __EMSCRIPTEN__
    web::showLanguage(state::languageCode(language));
#endif
    if (!o.story.empty()) {
        files.setOverride(state::kStoryFile, std::filesystem::absolute(o.story).string());
    } else if (language != state::kFirstLanguage) {
        std::string edition = files.fullPathFor(state::storyFileOf(language));
        if (!edition.empty()) files.setOverride(state::kStoryFile, edition);
        else std::fprintf(stderr, "tmitter: the game's files hold no %s story (%s); the %s one plays\n",
                          state::languageCode(language).c_str(), state::storyFileOf(language).c_str(),
                          state::languageCode(state::kFirstLanguage).c_str());
    }
}

#ifndef __EMSCRIPTEN__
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
#endif

// The whole story file is checked once before anything is shown; a story that passes can never
// crash the game, one that fails is refused with every problem listed, under the name it was given.
std::vector<std::string> storyProblems(const Options& o) {
    StoryReload::setShownAs(o.story);
    auto problems = state::takeStoryFile(state::kStoryFile, o.story);
    for (auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty())
        std::fprintf(stderr, "tmitter: the story file cannot be played (%zu %s)\n", problems.size(),
                     problems.size() == 1 ? "problem" : "problems");
    return problems;
}

// --at: the route's script to the beat, written from the story just taken. Empty, with the
// reasons said, when the beat cannot be reached or the save is not fresh.
std::string routeToBeat(const Options& o, const std::string& dataDir, bool freshSave) {
    if (!freshSave) {
        std::fprintf(stderr,
                     "tmitter: --at starts on a fresh save, and %s already holds one; pass an empty data "
                     "folder (--data-dir \"$(mktemp -d)\")\n",
                     dataDir.c_str());
        return "";
    }
    RouteOptions route;
    route.resourceDir = resourceRoot() + "/res";
    parseRouteBeat(o.at, route.until);  // the command line took only a beat it knows
    RouteScript script(state::getSettings(), route);
    std::string text = script.write();
    for (auto& p : script.problems()) std::fprintf(stderr, "tmitter: --at %s: %s\n", o.at.c_str(), p.c_str());
    return text;
}

// Plays the route to the beat before anything is drawn, as fast as the machine goes; the window,
// if any, then opens on the state reached. The exit status of that play (0: at the beat).
int playToBeat(const Options& o, const std::string& route, std::unique_ptr<ScriptRunner> runner) {
    runner->stepWaitsAtOnce();
    runner->loadText(route);
    int status = runner->runAll();
    if (status != 0) std::fprintf(stderr, "tmitter: --at %s: the story's route did not play through to the beat\n", o.at.c_str());
    else eng::log("at the beat %s", o.at.c_str());
    return status;
}

// A screen type as the game writes it: "7", not "07" or "abc".
bool isScreenType(const std::string& word) {
    for (int t = kScreenSplash; t <= kScreenDetail; ++t)
        if (word == std::to_string(t)) return true;
    return false;
}

#ifndef __EMSCRIPTEN__
std::unique_ptr<host::RecordingHost> makeDesktopHost(const std::string& dataDir) {
    auto desktop = std::make_unique<host::DesktopHost>(dataDir);
    desktop->setNoticeLooks(noticeLook);
    return desktop;
}

// A click on a notice brings the window to the front and the player to the follower's thread.
void connectNoticeClicks(host::Host& host, eng::Application& application) {
    auto callbacks = host.callbacks();
    callbacks.noticeOpened = [&application](int follower) {
        eng::log("notice %d clicked", follower);
        application.raiseWindow();
        openNoticeThread(follower);
    };
    host.setCallbacks(callbacks);
}
#endif

void addGameCommands(ScriptRunner& runner) {
    addNoticeCommands(runner);
    addSaveCommands(runner);
    addCellCommands(runner);
    addDialogCommands(runner);
    addReplyCommands(runner);
    addScreenCommands(runner);
    addAdCommands(runner, AppMain::loadMorvixCallBack);
    addMeasureCommands(runner);
    addStoryCommands(runner, [] { return StoryReload::reload().size(); });
    runner.addCommand("expect-screen", [](const ScriptLine& l, std::string& m) {
        if (l.words.size() != 1 || !isScreenType(l.words[0])) {
            m = "usage: expect-screen TYPE (0 to " + std::to_string(kScreenDetail) + ")";
            return LineResult::Error;
        }
        int type = GameManager::getInstance()->mScreenType;
        if (std::to_string(type) == l.words[0]) return LineResult::Ok;
        m = "the screen is of type " + std::to_string(type);
        return LineResult::Failed;
    });
}

}  // namespace

namespace {

// Headless play only records what it asks of the device; the window and the page have real ones.
std::unique_ptr<host::RecordingHost> makeHost(const Session& s) {
    std::unique_ptr<host::RecordingHost> h;
    if (s.options.headless) h = std::make_unique<host::RecordingHost>();
#ifdef __EMSCRIPTEN__
    else h = std::make_unique<host::WebHost>(s.dataDir);
#else
    else h = makeDesktopHost(s.dataDir);
#endif
    return h;
}

#ifndef __EMSCRIPTEN__
// The game's icon as the desktop draws it, beside the resources (installed as share/tmitter/packaging/).
constexpr const char* kWindowIcon = "packaging/tmitter.svg";
#endif

// 0 once the application is up (the window, or the headless screen), else the exit status.
int openWindow(Session& s) {
    if (s.windowOpen) return 0;
    std::string error;
    eng::AppConfig config;
    config.headless = s.options.headless;
    config.placeFile = s.dataDir + "/window.txt";
#ifndef __EMSCRIPTEN__
    config.appId = host::DesktopNotices::kAppId;  // the menu entry's name: the desktop finds it by the window
    config.iconFile = eng::FileUtils::get().fullPathFor(kWindowIcon);
#endif
    eng::Application& application = s.application;
    if (!application.init(config, &error)) {
        std::fprintf(stderr, "tmitter: %s\n", error.c_str());
        return 1;
    }
    application.onDisplayLost = [&s] {
        if (s.store) s.store->sync();
    };
    application.onWheel = eng::ScrollView::wheelAt;
    application.onTextEvent = eng::TextField::handleEvent;
    s.windowOpen = true;
    return 0;
}

#ifndef __EMSCRIPTEN__
// --watch in a window on a story that cannot be played: the author started it from the desktop
// and would see nothing, so the window opens on the problems and waits for a save that mends
// them. True once the story is taken; false when the window is closed first.
bool waitForSoundStory(Session& s, const std::vector<std::string>& problems) {
    if (openWindow(s)) return false;
    eng::Director::get().runWithScene(eng::Scene::create());
    bool taken = false;
    eng::Application& application = s.application;
    StoryReload::waitUntilSound(eng::FileUtils::get().fullPathFor(state::kStoryFile), problems, [&] {
        taken = true;
        application.quit();
    });
    application.run([](float) {});
    return taken;
}
#endif

// 0 once the first screen runs, else the exit status.
int startGame(Session& s) {
    if (int status = openWindow(s)) return status;
    eng::Application& application = s.application;
    s.host = makeHost(s);
    s.host->setVideoSource(HouseVideo::hostSource());  // the desktop's rewarded videos are our own
    HostCallbacks::connect(*s.host);
#ifndef __EMSCRIPTEN__
    if (!s.options.headless) connectNoticeClicks(*s.host, application);
#endif
    s.runtime.attach(Platform{s.store.get(), &application.audio(), s.host.get()});

    if (s.options.testScene) {
        eng::Director::get().runWithScene(makeTestScene());
    } else {
        application.onBackground = [] { AppMain::getInstance()->applicationDidEnterBackground(); };
        application.onForeground = [] { AppMain::getInstance()->applicationWillEnterForeground(); };
        application.onBack = [] {
            if (auto screen = ShownScreen::current()) screen->goBack();
        };
#ifndef __EMSCRIPTEN__
        application.onFront = windowInFront;
#endif
        AppMain::getInstance()->applicationDidFinishLaunching();
        if (s.options.watch) StoryReload::watch(eng::FileUtils::get().fullPathFor(state::kStoryFile));
    }
    return 0;
}

ScriptRunner::Hooks scriptHooks(Session& s) {
    ScriptRunner::Hooks hooks;
    eng::Application& application = s.application;
    hooks.store = [&s] { return s.store.get(); };
    hooks.keyValue = [&s](const std::string& key) { return state::describeKey(*s.store, key); };
    hooks.background = [&s, &application] {
        if (!s.inBackground && application.onBackground) application.onBackground();
        s.inBackground = true;
    };
    hooks.foreground = [&s, &application] {
        if (s.inBackground && application.onForeground) application.onForeground();
        s.inBackground = false;
    };
    hooks.restart = [&s, &application](const std::vector<std::string>& rest) {
        if (!s.inBackground && application.onBackground) application.onBackground();
        s.store.reset();  // the process ends: what was not flushed is gone
        Platform::get().store = nullptr;
#ifdef __EMSCRIPTEN__
        web::restartPage(rest);  // the page loads anew once the save is kept
#else
        application.shutdown();
        restartWith(s.options, rest, s.dataDir);
#endif
    };
    return hooks;
}

// A runner of every script line, on the session's hooks.
std::unique_ptr<ScriptRunner> makeRunner(Session& s) {
    auto runner = std::make_unique<ScriptRunner>(s.application, scriptHooks(s));
    addGameCommands(*runner);
#ifdef __EMSCRIPTEN__
    web::addPageCommands(*runner);
#endif
    return runner;
}

// 0 when the script is ready to play, else the exit status.
int loadScript(Session& s) {
    if (s.options.script.empty()) return 0;
    s.runner = makeRunner(s);
    std::string error;
    if (!s.runner->load(s.options.script, &error)) {
        std::fprintf(stderr, "tmitter: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

#ifndef __EMSCRIPTEN__
// One game per save: a second game on it says so and brings the first to the front. 0 when this
// game holds the save, else the exit status.
int lockSave(Session& s) {
    SaveLock::listenForRaise();  // before the lock is held: a request never ends the game
    pid_t holder = 0;
    s.saveLock = SaveLock::take(s.dataDir, &holder);
    if (s.saveLock) return 0;
    bool raised = SaveLock::askToRaise(holder);
    std::string who = holder > 0 ? " (process " + std::to_string(holder) + ")" : "";
    std::fprintf(stderr, "tmitter: another game is already playing on the save in %s%s%s\n", s.dataDir.c_str(),
                 who.c_str(), raised ? "; its window comes to the front" : "");
    return 1;
}

int play(Session& s) {
    eng::Application& application = s.application;
    auto& runner = s.runner;
    if (s.options.headless) {
        int status = runner ? runner->runAll() : 0;
        if (application.onBackground) application.onBackground();
        return status;
    }
    // A script in the window plays at the frame rate; the game alone sleeps while nothing moves.
    application.run([&](float dt) {
        if (SaveLock::raiseAsked()) {
            eng::log("another game was started on this save: this one comes to the front");
            application.raiseWindow();
        }
        if (runner && !runner->tick(dt) && runner->status() != 0) application.quit();
    }, [&] { return runner && !runner->finished(); });
    return runner ? runner->status() : 0;
}
#endif

}  // namespace

int launch(const Options& options) {
#ifndef __EMSCRIPTEN__
    // The trace (every screen, sound and step) is the developer's: a player's terminal shows only
    // the game's own messages. The page's trace goes to the browser's console, out of the way.
    const char* asked = std::getenv("TMITTER_VERBOSE");
    eng::setLogQuiet(!options.verbose && !(asked && *asked && std::string(asked) != "0"));
#endif
    auto session = std::make_unique<Session>();  // its runtime first: everything below runs on it
    // Before SDL starts, which then leaves the two signals to the script.
    if (!options.script.empty()) ScriptRunner::stopOnSignals();
    setUpTimeAndChance(options);
    setUpResources();
    session->options = options;
    session->dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
#ifndef __EMSCRIPTEN__
    if (int status = lockSave(*session)) return status;
#endif
    // The save is opened before the story is taken: it keeps the language, which picks the story.
    std::error_code ec;
    bool freshSave = !std::filesystem::exists(session->dataDir + "/save.db", ec);
    session->store = openStore(session->dataDir, options.storeFaults);
    if (!session->store) return 1;
    chooseStory(options, state::startLanguage(*session->store, options.lang, deviceLanguage(options)));
    // A switch on my page takes that language's story at once, the save kept; a story given with
    // --story stays.
    LanguageSwitch::setAction([options](state::Language language) {
        chooseStory(options, language);
        StoryReload::reload();
    });
    if (std::vector<std::string> problems = options.testScene ? std::vector<std::string>{} : storyProblems(options);
        !problems.empty()) {
#ifndef __EMSCRIPTEN__
        bool waits = options.watch && !options.headless && options.at.empty();
        if (!waits || !waitForSoundStory(*session, problems)) return 2;
#else
        return 2;
#endif
    }
    std::string route = options.at.empty() ? "" : routeToBeat(options, session->dataDir, freshSave);
    if (!options.at.empty() && route.empty()) return 2;
    if (int status = startGame(*session)) return status;
    if (!route.empty())
        if (int status = playToBeat(options, route, makeRunner(*session)); status != 0) return status;
    if (int status = loadScript(*session)) return status;
#ifdef __EMSCRIPTEN__
    web::play(std::move(session));  // the page's loop owns the game from here
    return 0;
#else
    return play(*session);
#endif
}

}  // namespace app
