// Work handed off the main thread, whose results come back through the main-thread queue; and,
// where there is one thread only (the browser), the work a thread would do behind the game.
#pragma once
#include <functional>

namespace eng {

// Runs job on a short-lived thread of its own. The browser runs the game on one thread: there
// the job runs at once, on the caller's thread, and its results reach the queue before this
// returns.
void handOff(std::function<void()> job);

// Work for the main thread once the frame in hand is over, where the desktop gives it a thread
// of its own (the save's writes): the page's loop runs it after each frame, in the order asked.
// A job asking for more runs that after the next frame.
void afterFrame(std::function<void()> job);
void runAfterFrame();

}  // namespace eng
