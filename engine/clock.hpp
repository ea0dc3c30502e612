// The one seam for time and chance: frame time, the wall clock in whole seconds, and the
// platform's uniform 32-bit random source. Tests and headless play set all three.
#pragma once
#include <cstdint>
#include <optional>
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

    // Seconds east of UTC of the player's time zone at the moment `epoch`: the device's own zone
    // (summer time included), or the one a test set.
    int zoneOffsetAt(int64_t epoch) const;
    void useZone(std::optional<int> secondsEast) { mZone = secondsEast; }  // none: the device's

    double frameTime() const { return mFrameTime; }  // game seconds since start

    uint32_t random();
    void seed(uint32_t s) { mRandom.seed(s); }

private:
    bool mSimulated = false;
    int64_t mEpoch = 0;
    double mSimElapsed = 0;
    double mOffset = 0;
    double mFrameTime = 0;
    std::optional<int> mZone;
    std::mt19937 mRandom{std::random_device{}()};
};

}  // namespace eng
