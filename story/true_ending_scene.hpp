// The true ending (type 5), after follower 7's normal end: a few pages of text turned by taps
// (Common's touch-ended handler); the last tap leaves, the first time onto the timeline.
#pragma once
#include "frame/common.hpp"

class TrueEndingScene : public Common {
public:
    ~TrueEndingScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;
};
