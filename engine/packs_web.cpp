#include <emscripten.h>

#include "engine/packs.hpp"

namespace {

// The page's packs (web/packs.js). A page without them (an old page) has every file already.
EM_JS(int, tm_packs_start_ready, (), { return !window.TmPacks || TmPacks.startReady ? 1 : 0; });

EM_JS(double, tm_packs_start_progress, (), {
    if (!window.TmPacks) return 1;
    const p = TmPacks.progress();
    return p.start > 0 ? Math.min(1, p.startLoaded / p.start) : 1;
});

EM_JS(void, tm_packs_need, (const char* path), {
    if (window.TmPacks) TmPacks.need(UTF8ToString(path));
});

EM_JS(int, tm_packs_arrivals, (), { return window.TmPacks ? TmPacks.arrivals : 0; });

}  // namespace

namespace eng::packs {

bool startReady() { return tm_packs_start_ready() != 0; }
float startProgress() { return float(tm_packs_start_progress()); }
void need(const std::string& path) { tm_packs_need(path.c_str()); }
int arrivals() { return tm_packs_arrivals(); }

}  // namespace eng::packs
