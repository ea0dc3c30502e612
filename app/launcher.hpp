// Starting the program: options, clock and random seam, resources, window or headless backend,
// store, the first screen, and scripted play.
#pragma once
#include <string>

#include "app/command_line.hpp"

namespace app {

// Runs until the window closes or, headless, until the script ends. Returns the exit status.
int launch(const Options& options);

// The folders the shipped resources ("res/…") and the pictures and sounds made at build time
// ("res/…" too) are found under: the installed tree's, else the build tree's.
struct ResourceDirs {
    std::string root;
    std::string assets;
};
ResourceDirs resourceDirs();
std::string resourceRoot();  // resourceDirs().root

}  // namespace app
