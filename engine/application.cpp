#include "engine/application.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/font.hpp"
#include "engine/log.hpp"
#include "engine/sprite.hpp"
#include "engine/texture.hpp"
#include "engine/ui_text_field.hpp"
#include "engine/worker.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace {
Application* gWatched = nullptr;  // the one window whose display is watched
}

Application::~Application() { shutdown(); }

bool Application::init(const AppConfig& config, std::string* error) {
    mConfig = config;
#ifdef __EMSCRIPTEN__
    // A page has no other display than its canvas; headless there means only that game time
    // passes through the script. Software drawing repeats the desktop's pixels.
    if (config.headless) SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
#else
    if (config.headless) {
        // Headless needs no display and no sound card; software drawing repeats pixel for pixel.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEO_EGL_DRIVER", "none", 1);  // software drawing needs no GL driver loaded
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
#endif
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
#ifndef __EMSCRIPTEN__
    // Read by SDL as the window is made; a name the player's environment gives wins.
    if (!config.headless && !config.appId.empty()) {
        setenv("SDL_VIDEO_X11_WMCLASS", config.appId.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", config.appId.c_str(), 0);
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("cannot start video: ") + SDL_GetError();
        return false;
    }
    mStarted = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    TTF_Init();
    // The window is made hidden where it will stand, and shown once it has its size, place and
    // icon: a window moved after it is shown is placed by the window manager, not by us.
    SDL_Rect place = startingPlace();
    Uint32 flags = SDL_WINDOW_HIDDEN | (config.headless ? 0 : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    mWindow = SDL_CreateWindow(config.title.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!mWindow) {
        if (error) *error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    if (!config.headless) {
        Size d = Director::kDesignSize;
        SDL_SetWindowMinimumSize(mWindow, int(std::lround(d.width * kSmallestWindowScale)),
                                 int(std::lround(d.height * kSmallestWindowScale)));
        setIcon();
        SDL_ShowWindow(mWindow);
    }
    if (!config.headless) watchDisplay();
    Uint32 rflags = config.headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_PRESENTVSYNC;
    mSdlRenderer = SDL_CreateRenderer(mWindow, -1, rflags);
    if (!mSdlRenderer) mSdlRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!mSdlRenderer) {
        if (error) *error = std::string("cannot draw: ") + SDL_GetError();
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    mRenderer = std::make_unique<Renderer>(mSdlRenderer, Director::kDesignSize);
    Director::get().setRenderer(mRenderer.get());
    mAudio->init(config.headless);
    return true;
}

void Application::shutdown() {
    if (!mStarted) return;
    mStarted = false;
    if (gWatched == this) gWatched = nullptr;
    Director::destroy();
    SpriteFrameCache::get().clear();  // cached pictures belong to the renderer: they go before it
    TextureCache::get().clear();
    Font::shutdown();  // glyph pictures go before their renderer, font faces before the font library
    mRenderer.reset();
    mAudio.reset();  // the mixer closes before SDL does
    keepPlace();
    if (mSdlRenderer) SDL_DestroyRenderer(mSdlRenderer);
    if (mWindow) SDL_DestroyWindow(mWindow);
    mSdlRenderer = nullptr;
    mWindow = nullptr;
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
}

// ---- the window's place

namespace {

struct Place {
    int x, y, w, h;
};

std::optional<Place> readPlace(const std::string& file) {
    auto text = file.empty() ? std::nullopt : FileUtils::readFile(file);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    Place p{};
    std::string more;
    if (!(in >> p.x >> p.y >> p.w >> p.h) || (in >> more) || p.w <= 0 || p.h <= 0) return std::nullopt;
    return p;
}

// The display the window's top middle lies on, where the player would grab it.
std::optional<SDL_Rect> displayHolding(const Place& p) {
    SDL_Point grip{p.x + p.w / 2, p.y};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && SDL_PointInRect(&grip, &r)) return r;
    }
    return std::nullopt;
}

}  // namespace

// The size and place of the last run, fitted to the displays there are now; else the default size
// in the middle. Headless: the design size.
SDL_Rect Application::startingPlace() const {
    Size d = Director::kDesignSize;
    if (mConfig.headless) return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(d.width), int(d.height)};
    SDL_Rect standard{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(d.width * mConfig.windowScale),
                      int(d.height * mConfig.windowScale)};
    int minW = int(std::lround(d.width * kSmallestWindowScale)), minH = int(std::lround(d.height * kSmallestWindowScale));
    auto place = readPlace(mConfig.placeFile);
    if (!place) return standard;
    auto display = displayHolding(*place);
    SDL_Rect room{0, 0, place->w, place->h};
    if (display) room = *display;
    else SDL_GetDisplayUsableBounds(0, &room);
    int w = std::max(minW, std::min(place->w, room.w)), h = std::max(minH, std::min(place->h, room.h));
    if (!display) return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h};
    // Wholly on that display, where it fits.
    return {std::clamp(place->x, room.x, std::max(room.x, room.x + room.w - w)),
            std::clamp(place->y, room.y, std::max(room.y, room.y + room.h - h)), w, h};
}

void Application::setIcon() {
    if (mConfig.iconFile.empty()) return;
    SDL_Surface* icon = IMG_Load(mConfig.iconFile.c_str());
    if (!icon) {
        log("no window icon: %s", IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(mWindow, icon);
    SDL_FreeSurface(icon);
}

// A maximised, minimised or full-screen window keeps the place it had before.
void Application::keepPlace() const {
    if (!mWindow || mConfig.headless || mConfig.placeFile.empty()) return;
    if (SDL_GetWindowFlags(mWindow) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) return;
    Place p{};
    SDL_GetWindowPosition(mWindow, &p.x, &p.y);
    SDL_GetWindowSize(mWindow, &p.w, &p.h);
    std::string temp = mConfig.placeFile + ".new";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(mConfig.placeFile).parent_path(), ec);
    {
        std::ofstream out(temp, std::ios::trunc);
        out << p.x << ' ' << p.y << ' ' << p.w << ' ' << p.h << '\n';
        if (!out.flush()) {
            log("the window's place cannot be kept in %s", temp.c_str());
            return;
        }
    }
    std::filesystem::rename(temp, mConfig.placeFile, ec);
    if (ec) log("the window's place cannot be kept in %s", mConfig.placeFile.c_str());
}

// ---- the display going away

namespace {

#ifndef __EMSCRIPTEN__
// The X library calls this when the connection to the display breaks, and ends the process if it
// returns: the game keeps its save first, and nothing afterwards touches the window.
[[noreturn]] int displayLost(void*) {
    std::fprintf(stderr, "tmitter: the display has gone; the game is kept and ends\n");
    if (gWatched) {
        gWatched->setBackground(true);  // the game leaves the screen, as when the window closes
        if (gWatched->onDisplayLost) gWatched->onDisplayLost();
    }
    std::fflush(stderr);
    std::_Exit(1);
}
#endif
}  // namespace

// Under X the game learns of a lost display through the X library's handler of a broken
// connection, which SDL leaves at its default (exit() from inside the library, with the save's
// writer still running). The library is the one SDL has already loaded.
void Application::watchDisplay() {
#ifndef __EMSCRIPTEN__
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") return;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(void*);
    auto setHandler = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetIOErrorHandler"));
    if (setHandler) {
        gWatched = this;
        setHandler(displayLost);
    }
    dlclose(x11);  // SDL still holds the library
#endif
}

void Application::step(float dt) { Director::get().step(dt); }

bool Application::screenshot(const std::string& path) {
    if (!mRenderer) return false;
    Director::get().render();
    return mRenderer->savePng(path);
}

namespace {
constexpr double kFrame = 1.0 / 60;     // the most frames a second
constexpr double kLongestSleep = 1.0;   // the loop looks round at least once a second
constexpr double kStall = 0.1;          // a stall beyond the planned sleep counts as this much

double secondsBetween(Uint64 from, Uint64 to) { return double(to - from) / double(SDL_GetPerformanceFrequency()); }
}  // namespace

void Application::run(const std::function<void(float)>& perFrame, const std::function<bool()>& wantsFrames) {
    // Work handed over by another thread wakes a sleeping loop.
    Uint32 wake = SDL_RegisterEvents(1);
    Director::get().mainQueue().setWakeUp([wake] {
        SDL_Event e{};
        e.type = wake;
        SDL_PushEvent(&e);
    });
    Uint64 last = SDL_GetPerformanceCounter();
    double planned = 0;  // how long the loop meant to sleep before this frame
    mRedraw = true;
    while (!mQuit) {
        waitForEvents(planned);
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        settleWindow();
        if (mQuit) break;
        Uint64 now = SDL_GetPerformanceCounter();
        // A long stall (a dragged window, a debugger) counts as one slow frame, not a jump.
        float dt = float(std::min(secondsBetween(last, now), planned + kStall));
        last = now;
        if (perFrame) perFrame(dt);
        if (mQuit) break;
        frame(dt);
        planned = sleepAfterFrame(wantsFrames, secondsBetween(now, SDL_GetPerformanceCounter()));
    }
    Director::get().mainQueue().setWakeUp({});
    mQuit = false;
}

void Application::frame(float dt) {
    Director::get().step(dt);
    draw();
}

void Application::draw() {
    if (Director::get().renderIfChanged(mRedraw)) mRenderer->present();
    mRedraw = false;
}

#ifdef __EMSCRIPTEN__
namespace {

struct BrowserLoop {
    Application* app;
    std::function<bool(float)> perFrame;
    std::function<bool()> wantsFrames;
    double last = 0;
    double planned = kFrame;  // seconds the loop meant to wait before this frame
};

bool gResting = false;  // the loop waits on a timer, not on the page's animation frames

// What the player does and the page showing again end a rest at once: the loop goes back to the
// animation frames. The page asks only while the game rests.
EM_JS(void, tm_loop_watch_input, (), {
    const wake = () => { if (Module.tmResting) Module._tm_loop_wake(); };
    for (const type of ['pointerdown', 'pointermove', 'pointerup', 'touchstart', 'touchmove', 'touchend',
                        'wheel', 'keydown', 'keyup', 'input', 'compositionupdate', 'compositionend', 'resize']) {
        window.addEventListener(type, wake, {capture: true, passive: true});
    }
    document.addEventListener('visibilitychange', wake);
});

EM_JS(void, tm_loop_set_resting, (int resting), { Module.tmResting = resting !== 0; });

void setResting(bool resting, double seconds) {
    if (resting) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, int(seconds * 1000));
    else if (gResting) emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    if (resting != gResting) tm_loop_set_resting(resting ? 1 : 0);
    gResting = resting;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tm_loop_wake() {
    if (!gResting) return;
    setResting(false, 0);
    // The timer already set would still wait: a paused loop resumed starts on the next frame.
    emscripten_pause_main_loop();
    emscripten_resume_main_loop();
}

void Application::runInBrowser(std::function<bool(float dt)> perFrame, std::function<bool()> wantsFrames) {
    auto* loop = new BrowserLoop{this, std::move(perFrame), std::move(wantsFrames), emscripten_get_now()};
    mRedraw = true;
    // Work posted from outside a frame (a callback of the page) ends a rest too. The wake comes
    // after the poster has returned: a post inside a frame is seen by the frame's own reckoning
    // of its rest, which comes later.
    Director::get().mainQueue().setWakeUp([] {
        if (gResting) emscripten_async_call([](void*) { tm_loop_wake(); }, nullptr, 0);
    });
    if (!headless()) tm_loop_watch_input();
    // The page calls it once per animation frame while something moves; while nothing does, it
    // waits on a timer until the next step is due, as the desktop's window sleeps. A hidden page
    // gives no animation frames, and a timer there is slowed to a second or more: in the
    // background the game stands still.
    emscripten_set_main_loop_arg([](void* arg) {
        auto* l = static_cast<BrowserLoop*>(arg);
        double now = emscripten_get_now();
        float dt = float(std::min((now - l->last) / 1000.0, l->planned + kStall));
        l->last = now;
        SDL_Event e;
        while (SDL_PollEvent(&e)) l->app->handle(e);
        if (l->app->mQuit || !l->perFrame(dt) || l->app->mQuit) {
            runAfterFrame();
            Director::get().mainQueue().setWakeUp({});
            emscripten_cancel_main_loop();
            delete l;
            return;
        }
        // Headless, game time passes only through the script: the page only shows where it is.
        if (l->app->headless()) {
            l->app->draw();
            return runAfterFrame();
        }
        l->app->frame(dt);
        l->app->audio().restWhileSilent();
        TextField::showPlaces();
        runAfterFrame();
        double spent = (emscripten_get_now() - now) / 1000.0;
        l->planned = std::max(kFrame, l->app->sleepAfterFrame(l->wantsFrames, spent));
        setResting(l->planned > 2 * kFrame, l->planned);
    }, loop, 0, false);
}
#endif

void Application::waitForEvents(double seconds) {
    if (seconds <= 0) return;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, int(std::ceil(seconds * 1000)))) handle(e);
}

// The rest of the frame while something moves, else until the next step is due.
double Application::sleepAfterFrame(const std::function<bool()>& wantsFrames, double spent) const {
    double rest = std::max(0.0, kFrame - spent);
    if (wantsFrames && wantsFrames()) return rest;
    return std::clamp(Director::get().secondsToNextStep(), rest, kLongestSleep);
}

Vec2 Application::toDesign(float x, float y) const {
    // With a logical size set, SDL already reports the mouse in design pixels, top-down.
    return {x, Director::kDesignSize.height - y};
}

void Application::setBackground(bool bg) {
    if (bg == mBackground) return;
    mBackground = bg;
    if (bg && onBackground) onBackground();
    if (!bg && onForeground) onForeground();
}

// A window being mapped may pass through hidden before it is shown; a leave counts only once the
// window has been on the screen, and only what a batch of events ends with counts, so a
// hide-and-show inside one batch is not a trip to the background and back.
void Application::windowEvent(int event) {
    switch (event) {
    case SDL_WINDOWEVENT_EXPOSED: mExposed = true; break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        if (mExposed) mWantBackground = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: mWantBackground = false; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        bool inFront = event == SDL_WINDOWEVENT_FOCUS_GAINED;
        if (inFront == mInFront) break;
        mInFront = inFront;
        if (onFront && !mBackground) onFront(inFront);
        break;
    }
    default: break;
    }
}

void Application::settleWindow() { setBackground(mWantBackground); }

void Application::raiseWindow() {
    if (!mWindow || mConfig.headless) return;
    SDL_RestoreWindow(mWindow);
    SDL_RaiseWindow(mWindow);
}

void Application::handle(const SDL_Event& e) {
    auto& touches = Director::get().touches();
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window is leaving the screen, then the end of the process.
        mWantBackground = true;
        setBackground(true);
        mQuit = true;
        break;
    case SDL_WINDOWEVENT:
        mRedraw = true;
        windowEvent(e.window.event);
        break;
    // A touch screen (a phone's browser) comes here too: SDL turns the first finger that is down
    // into the left button and leaves later fingers to SDL_FINGER* events, which the game, made
    // for one finger at a time, does not take.
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) touches.began(toDesign(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEMOTION:
        mMouse = toDesign(float(e.motion.x), float(e.motion.y));
        if (e.motion.state & SDL_BUTTON_LMASK) touches.moved(mMouse);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) touches.ended(toDesign(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEWHEEL:
        if (onWheel) onWheel(mMouse, float(e.wheel.y));
        break;
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
        if (onTextEvent) onTextEvent(e);
        break;
    case SDL_KEYDOWN:
        if (onTextEvent && onTextEvent(e)) break;
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) back();
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: mRedraw = true; break;
    default: break;
    }
}

}  // namespace eng
