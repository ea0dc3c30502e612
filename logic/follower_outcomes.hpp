// The rules of a story follower's life beyond one reply that need no screen: the fire gauge, the
// releases, the restart of a story and the taking back of the last reply. The screen's members
// (frame/fire_gauge.cpp, frame/follower_release.cpp) show what they did.
#pragma once
#include <optional>

#include "engine/clock.hpp"
#include "engine/store.hpp"
#include "engine/value.hpp"

namespace logic {

struct GaugeMove {
    float from = 0, to = 0;
};

// Moves follower f's stored gauge by the choice's fire flag, kept between 0 and 100. No flush.
GaugeMove moveFireGauge(eng::Store& store, int follower, int fireFlag);

// The bar's next step from `shown` toward `target`: a point a step, the last one perhaps shorter,
// so that a start gauge with a fraction still comes to rest on the whole number stored.
float fireGaugeStep(float shown, float target);

// The follower that reaching `branchId` in follower f's story releases; 0 for none.
int chainReleaseOf(int follower, int branchId);

// The chain: reaching its release branch brings the next follower onto the timeline (its opening
// line, its first tmeet, the badges). Returns the follower released, 0 when none or already out.
// The follower's mobs are the screen's to release. No flush.
int releaseChain(eng::Store& store, const eng::Clock& clock, int follower, int branchId);

// A release out of turn, into the talk list, without a first tmeet; once per follower. Returns
// whether it happened. The follower's mobs are the screen's to release. No flush.
bool releaseOutOfTurn(eng::Store& store, const eng::Clock& clock, int follower);

// The follower's story starts again from its first line. The records of past ends, the release,
// the wait and the timeline stay; the follower's posts up to this second no longer show. No flush.
void restartStory(eng::Store& store, const eng::Value& settings, const eng::Clock& clock, int follower);

struct TakeBack {
    bool taken = false;             // false: nothing but the opening line, no reply to take back
    int kept = 0;                   // the thread's lines left
    std::optional<int> branch;      // the choice set to offer again
};

// Takes back the last reply, and its answer with the answer's special tmeets when it has come.
// The lines taken back stay in the store past the new count until the next reply overwrites them;
// the gauge keeps what the taken-back pick did. No flush.
TakeBack takeBackReply(eng::Store& store, const eng::Value& settings, int follower);

}  // namespace logic
