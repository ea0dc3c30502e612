#pragma once
#include "frame/common.hpp"

class TrueEndingScene : public Common {
public:
    bool setup() override { return true; }
};
