// A follower's home page: cover, profile, ending replays and own posts (type 8).
#pragma once
#include "frame/common.hpp"

class TmHomeScene : public Common {
public:
    ~TmHomeScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;
    void reloadHomePage() override;  // the page itself: Common's version has none to rebuild
};
