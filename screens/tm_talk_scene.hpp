// The talk list: one row per follower the player is talking with, newest conversation first (type 9).
#pragma once
#include "frame/common.hpp"

class TmTalkScene : public Common {
public:
    ~TmTalkScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;
};
