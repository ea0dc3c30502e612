/*
 * Wall time is a base, either the system clock or the simulated epoch plus advanced seconds,
 * shifted by what away() has added.
 */
#include "engine/clock.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

namespace eng {

Clock& Clock::get() {
    static Clock c;
    return c;
}

int64_t Clock::now() const {
    double base;
    if (mSimulated) {
        base = double(mEpoch) + mSimElapsed;
    } else {
        base = double(std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count());
    }
    // Floor keeps seconds even below zero: -0.5 gives -1, where the cast alone gives 0.
    return int64_t(std::floor(base + mOffset));
}

// Drops earlier away() shifts too; frame time, zone and random state carry on.
void Clock::useSimulated(int64_t epoch) {
    mSimulated = true;
    mEpoch = epoch;
    mSimElapsed = 0;
    mOffset = 0;
}

int Clock::zoneOffsetAt(int64_t epoch) const {
    if (mZone) return *mZone;
    std::time_t t = std::time_t(epoch);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return int(local.tm_gmtoff);
}

void Clock::advance(double seconds) {
    mFrameTime += seconds;
    // The system clock moves by itself, so only simulated time adds these.
    if (mSimulated) mSimElapsed += seconds;
}

void Clock::away(double seconds) { mOffset += seconds; }

uint32_t Clock::random() { return uint32_t(mRandom()); }

}  // namespace eng
