// The timeline: the feed of every follower, mob and promotion account (screen type 6).
#pragma once
#include "frame/common.hpp"

class TmTimeLineScene : public Common {
public:
    ~TmTimeLineScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;
    // Posts follower 1's first tmeet and shows it at once (the tutorial).
    void firstTmeet();
};
