// Follower 6's mail: the thread as chat bubbles, with the reply bar and fire gauge (type 12).
#pragma once
#include "frame/common.hpp"

class TmMailScene : public Common {
public:
    ~TmMailScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;
};
