// The first screen of every start: a still picture for 2.5 s.
#pragma once
#include "frame/common.hpp"

class SplashScene : public Common {
public:
    bool setup() override;
    void onEnterTransitionDidFinish() override;
    void replaceLoadScene(float dt);
};
