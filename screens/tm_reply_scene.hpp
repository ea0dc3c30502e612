// The reply thread with the current follower, with the fire gauge and the reply bar (type 7).
#pragma once
#include "frame/common.hpp"

class TmReplyScene : public Common {
public:
    ~TmReplyScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;
};
