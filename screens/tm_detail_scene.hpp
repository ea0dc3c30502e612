// The posts that hang under one special tmeet (type 14).
#pragma once
#include "frame/common.hpp"

class TmDetailScene : public Common {
public:
    ~TmDetailScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;
};
