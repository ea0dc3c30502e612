// The platform around the engine: SDL start-up, the window or the headless backend, the event
// loop, and the platform's background and foreground events.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/audio_engine.hpp"
#include "engine/renderer.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;
union SDL_Event;

namespace eng {

struct AppConfig {
    bool headless = false;
    std::string title = "Tmitter";
    float windowScale = 0.6f;  // of the 640 x 1136 design size
    // Where the window's place and size are kept from one run to the next ("x y width height");
    // empty: always the default. A file that does not read so is ignored.
    std::string placeFile;
    // The name the desktop knows the program by (its menu entry's): the window's class under X,
    // its application id under Wayland. Empty: SDL's own choice.
    std::string appId;
    std::string iconFile;  // the window's icon, a picture SDL_image reads; empty or unreadable: none
};

// The window is never smaller than this share of the design size: the smallest text (18) stays 9
// pixels high.
constexpr float kSmallestWindowScale = 0.5f;

class Application {
public:
    Application() = default;
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Starts SDL, the renderer and the audio engine; false with *error when the window cannot open.
    bool init(const AppConfig& config, std::string* error);
    void shutdown();
    bool headless() const { return mConfig.headless; }

    // The window's loop: events, perFrame, one director step, drawing. A frame is drawn only when
    // it looks different from the last; while nothing moves (and wantsFrames, when given, says
    // no) the loop sleeps until an event comes or the next scheduled step is due. Returns when
    // quit() is called or the window is closed.
    void run(const std::function<void(float dt)>& perFrame, const std::function<bool()>& wantsFrames = {});
    void quit() { mQuit = true; }  // ends the run in progress; a later run() starts afresh
#ifdef __EMSCRIPTEN__
    // The browser's loop: one frame of the same work per animation frame of the page, handed to
    // the page and returning at once (the page must not be blocked); while nothing moves (and
    // wantsFrames, when given, says no) it waits for the player or the next step, as run() does.
    // perFrame returning false ends the loop; whatever perFrame uses must outlive it.
    void runInBrowser(std::function<bool(float dt)> perFrame, std::function<bool()> wantsFrames = {});
#endif

    // One frame of game time without drawing (headless play); drawing happens on demand.
    void step(float dt);
    bool screenshot(const std::string& path);

    AudioEngine& audio() { return *mAudio; }
    SDL_Window* window() { return mWindow; }
    Renderer* renderer() { return mRenderer.get(); }

    // The platform says the game has left the screen (true) or come back (false); called from the
    // event loop, or directly where the platform tells it between frames (a browser page hidden).
    void setBackground(bool bg);

    // The platform's events, set by the game. Only a minimised (or hidden) window has left the
    // screen; the window being mapped at start is not leaving it.
    std::function<void()> onBackground;
    std::function<void()> onForeground;
    // The window came in front (focused) or went behind another (covered, focus elsewhere) while
    // on the screen: not the background, but the player may not see it.
    std::function<void(bool inFront)> onFront;
    void raiseWindow();  // brings the window to the front, restored and focused
    // The display has gone (its server ended): after onBackground, the game keeps what it must,
    // then the process ends at once with status 1, for nothing of the window can be used any more.
    std::function<void()> onDisplayLost;
    // Input that widgets consume; set by whoever provides scroll views and text boxes.
    std::function<void(Vec2 point, float dy)> onWheel;
    std::function<bool(const SDL_Event&)> onTextEvent;  // true: a box took it
    // The player asks to go back (Escape, a phone's back key or gesture) and no box took the key.
    std::function<void()> onBack;
    void back() { if (onBack) onBack(); }

private:
    void handle(const SDL_Event& e);
    void waitForEvents(double seconds);
    double sleepAfterFrame(const std::function<bool()>& wantsFrames, double spent) const;
    SDL_Rect startingPlace() const;
    void setIcon();
    void watchDisplay();
    void keepPlace() const;
    void windowEvent(int event);
    void settleWindow();  // after a batch of events: what the window's events came to
    void frame(float dt);  // one step of the director, and the picture if it changed
    void draw();
    Vec2 toDesign(float x, float y) const;

    AppConfig mConfig;
    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mSdlRenderer = nullptr;
    std::unique_ptr<Renderer> mRenderer;
    std::unique_ptr<AudioEngine> mAudio = std::make_unique<AudioEngine>();
    bool mStarted = false;
    bool mQuit = false;
    bool mBackground = false;
    bool mExposed = false;     // the window has been drawn on the screen once
    bool mWantBackground = false;  // what this batch of window events says
    bool mInFront = true;
    bool mRedraw = true;  // the window lost its picture (shown, exposed, resized): draw it again
    Vec2 mMouse;
};

}  // namespace eng
