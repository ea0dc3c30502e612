// The one seam for time and chance: frame time, the wall clock in whole seconds, and the
// platform's uniform 32-bit random source. Tests and headless play set all three.
#pragma once
#include <cstdint>
#include <random>

namespace eng {

class Clock {
public:
    static Clock& get();

    // Seconds since the epoch. Real time in the window; in simulated mode it starts at the set
    // epoch and moves only with game time and away().
    int64_t now() const;
    void useSimulated(int64_t epoch);  // switches to simulated wall time starting at epoch
    bool simulated() const { return mSimulated; }
    void advance(double seconds);      // game time passed (called by the director each frame)
    void away(double seconds);         // wall time passes while the game itself stands still

    double frameTime() const { return mFrameTime; }  // game seconds since start

    uint32_t random();
    void seed(uint32_t s) { mRandom.seed(s); }

private:
    bool mSimulated = false;
    int64_t mEpoch = 0;
    double mSimElapsed = 0;
    double mOffset = 0;
    double mFrameTime = 0;
    std::mt19937 mRandom{std::random_device{}()};
};

}  // namespace eng
