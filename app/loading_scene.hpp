// The loading screen: a bar that fills in 200 steps, then the opening or the timeline.
#pragma once
#include "frame/common.hpp"

class LoadingScene : public Common {
public:
    bool setup() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void updateLoadingBar(float dt);

private:
    std::shared_ptr<eng::ProgressBar> mLoadingBar;
};
