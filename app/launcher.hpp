// Starting the program: options, clock and random seam, resources, window or headless backend,
// store, the first screen, and scripted play.
#pragma once
#include <string>

#include "app/command_line.hpp"

namespace app {

// Runs until the window closes or, headless, until the script ends. Returns the exit status.
int launch(const Options& options);

// The folder the shipped resources ("res/…") are found under.
std::string resourceRoot();

}  // namespace app
