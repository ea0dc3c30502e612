#include "app/web_page.hpp"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/checked_store.hpp"
#include "app/startup_notice.hpp"
#include "engine/clock.hpp"
#include "engine/director.hpp"

namespace app::web {

namespace {

Session* gSession = nullptr;  // the game the page runs; lives as long as the page
bool gReloading = false;      // a restart has begun: nothing more may touch the game

constexpr double kSlice = 0.012;  // of each animation frame, the time a headless script plays

// ---- the page's side (the functions the page's script defines are in web/page.js and web/save.js)

EM_JS(void, tm_page_persist, (), { Module.tmPersist(); });

// A group of the save has been handed to the writer: the page keeps it within a moment.
EM_JS(void, tm_page_persist_soon, (), { if (Module.tmPersistSoon) Module.tmPersistSoon(); });

EM_JS(void, tm_page_reload, (const char* script, double clock, double seed), {
    Module.tmRestart(UTF8ToString(script), clock, seed);
});

EM_JS(void, tm_page_finish, (int status), { Module.tmFinish(status); });

EM_JS(void, tm_page_shot, (const char* name, const char* path), {
    Module.tmShot(UTF8ToString(name), FS.readFile(UTF8ToString(path)));
});

EM_JS(void, tm_page_watch_visibility, (), {
    const tell = (hidden) => Module._tm_page_hidden(hidden ? 1 : 0);
    document.addEventListener('visibilitychange', () => tell(document.visibilityState === 'hidden'));
    window.addEventListener('pagehide', () => tell(true));
    window.addEventListener('pageshow', (e) => { if (e.persisted) tell(false); });
});

EM_JS(char*, tm_page_browser_language, (), { return stringToNewUTF8(Module.tmBrowserLanguage || ""); });

EM_JS(void, tm_page_show_language, (const char* code), { Module.tmShowLanguage(UTF8ToString(code)); });

// The save catches up with the game, then the browser keeps it.
void persist() {
    if (gSession && gSession->store) gSession->store->sync();
    tm_page_persist();
}

void finishScript(Session& s) {
    int status = s.runner->status();
    if (s.application.onBackground && !s.inBackground) s.application.onBackground();  // as the desktop's end
    persist();
    std::printf("script exit %d\n", status);
    std::fflush(stdout);
    tm_page_finish(status);
}

bool frame(Session& s, float dt) {
    if (gReloading) return false;
    if (!s.runner) return true;
    if (s.options.headless) {
        if (s.runner->runSlice(kSlice)) return true;
    } else if (s.runner->tick(dt)) {
        return true;  // a script in the visible page plays at the frame rate
    } else if (s.runner->status() == 0) {
        // Ended well: said once, for the driver, and the game goes on with the player.
        static bool said = false;
        if (!said) {
            said = true;
            std::printf("script exit 0\n");
            std::fflush(stdout);
        }
        return true;
    }
    if (!gReloading) finishScript(s);
    return false;
}

}  // namespace

void play(std::unique_ptr<Session> session) {
    gSession = session.release();
    // A player's pick, answer or profile edit reaches the browser's storage at once. A headless
    // script keeps its save at its end and at each restart, as before.
    if (auto* checked = dynamic_cast<CheckedStore*>(gSession->store.get()); checked && !gSession->options.headless)
        checked->onFlush(tm_page_persist_soon);
    if (!gSession->options.headless) tm_page_watch_visibility();
    gSession->application.runInBrowser([](float dt) { return frame(*gSession, dt); },
                                        [] { return gSession->runner && !gSession->runner->finished(); });
}

std::string browserLanguage() {
    char* code = tm_page_browser_language();
    std::string out = code;
    std::free(code);
    return out;
}

void showLanguage(const std::string& code) { tm_page_show_language(code.c_str()); }

void restartPage(const std::vector<std::string>& rest) {
    gReloading = true;
    std::ostringstream script;
    for (auto& line : rest) script << line << "\n";
    auto& clock = eng::Clock::get();
    tm_page_reload(script.str().c_str(), clock.simulated() ? double(clock.now()) : -1, double(clock.random()));
}

void addPageCommands(ScriptRunner& runner) {
    runner.addCommand("shot", [&runner](const ScriptLine& l, std::string& m) {
        if (l.words.size() != 1) {
            m = "usage: shot NAME";
            return LineResult::Error;
        }
        const std::string path = "/tmp/shot";  // a PNG, whatever the name
        if (!runner.application().screenshot(path)) {
            m = "could not save " + l.words[0];
            return LineResult::Error;
        }
        tm_page_shot(l.words[0].c_str(), path.c_str());
        return LineResult::Ok;
    });
}

}  // namespace app::web

// The page is about to keep the save: what the game has flushed is in the save's files first.
extern "C" EMSCRIPTEN_KEEPALIVE void tm_page_sync() {
    using namespace app::web;
    if (gSession && !gReloading && gSession->store) gSession->store->sync();
}

// News from the page for the player (the browser's storage refused, writes failing), over the
// game as the desktop's save notices are.
extern "C" EMSCRIPTEN_KEEPALIVE void tm_page_notice(const char* text) { app::StartupNotice::show(text); }

// The browser's back (the phone's back gesture): the game's own back, never leaving the page.
extern "C" EMSCRIPTEN_KEEPALIVE void tm_page_back() {
    using namespace app::web;
    if (gSession && !gReloading) gSession->application.back();
}

// The page has been hidden (1) or shown again (0): the game goes to the background or comes back.
extern "C" EMSCRIPTEN_KEEPALIVE void tm_page_hidden(int hidden) {
    using namespace app::web;
    if (!gSession || gReloading) return;
    gSession->application.setBackground(hidden != 0);
    if (hidden) persist();
}
