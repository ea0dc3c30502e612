// The end roll (type 4), after follower 6's normal end: the credits roll over the fire. The first
// time it ends, follower 7 arrives (a thread, a first tmeet and its crowd) and a message says so;
// every later time it returns to where it was started.
#pragma once
#include "frame/common.hpp"

class EndRollScene : public Common {
public:
    ~EndRollScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;

    void finishEndRoll();  // the "show" animation has ended

private:
    void releaseLastFollower();
};
