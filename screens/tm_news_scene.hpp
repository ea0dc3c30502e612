// The news list: a hints item and one item per follower gone up in flames (type 10).
#pragma once
#include "frame/common.hpp"

class TmNewsScene : public Common {
public:
    ~TmNewsScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;
};
