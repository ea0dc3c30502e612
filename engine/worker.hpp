// Work handed off the main thread, whose results come back through the main-thread queue.
#pragma once
#include <functional>

namespace eng {

// Runs job on a short-lived thread of its own. In the browser a finished thread returns to the
// page's pool of threads only once the main thread has handed control back to the browser, and a
// scripted play or a run of ticks may start more threads than the pool holds before it does (the
// next start would then wait for ever): there the jobs run in turn on one thread kept for the
// game's life.
void runOffMainThread(std::function<void()> job);

}  // namespace eng
