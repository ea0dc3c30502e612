// The engine's process-wide parts, brought up in one order and put back in the reverse one: the
// notification centre first (screens leave it as they go, so it must outlast them), then the
// clock and the random source, the file search, the picture caches, and the director last. The
// cached pictures belong to the renderer and are emptied by its owner before it goes
// (Application::shutdown, a test's headless window), so that a test suite keeps its pictures.
// The program holds one for its whole run, a test for its own; one at a time.
#pragma once
#include <string>
#include <vector>

namespace eng {

class EngineRuntime {
public:
    EngineRuntime();   // a fresh clock, the search folders kept to be given back
    ~EngineRuntime();  // the running scene ended, the search folders given back

    EngineRuntime(const EngineRuntime&) = delete;
    EngineRuntime& operator=(const EngineRuntime&) = delete;

private:
    std::vector<std::string> mSearchPaths;
};

}  // namespace eng
