#include "frame/common.hpp"

// The once-per-second tick of every screen. The feed, the re-posts and the answer countdown
// run here once the conversation game is in.
void Common::secCountDown(float) {}
