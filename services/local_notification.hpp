// Local notices through the host: a follower's answer announced while the game is away.
// Without a host (a test with none) both calls do nothing.
#pragma once
#include <string>

class LocalNotification {
public:
    // Posts `message` as a notice `seconds` from now under number `id` (the follower number).
    static void show(const std::string& message, int seconds, int id);
    static void cancel(int id);  // the notice `id` is dropped, pending or shown
    // The moment to ask for leave to show notices, where the host needs it: the player's first
    // reply that a follower will answer, or the notices switched on.
    static void offer(bool fromSwitch);
};
