// One news article (type 11).
#pragma once
#include "frame/common.hpp"

class TmNewsDetailScene : public Common {
public:
    ~TmNewsDetailScene() override;
    // Takes the article number from GameManager's mFollowerId, set before the change of screen.
    bool setup() override;
    void onEnterTransitionDidFinish() override;
};
