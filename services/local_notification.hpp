// Local notices through the host: a follower's answer announced while the game is away.
// Without a host (a test with none) both calls do nothing.
#pragma once
#include <string>

class LocalNotification {
public:
    // Posts `message` as a notice `seconds` from now under number `id` (the follower number).
    static void show(const std::string& message, int seconds, int id);
    static void cancel(int id);  // the notice `id` is dropped, pending or shown
};
