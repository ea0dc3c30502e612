// The player's own page: icon, name, id, the switches and the service buttons (type 13).
#pragma once
#include "frame/common.hpp"

class TmMyPageScene : public Common {
public:
    ~TmMyPageScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;
};
