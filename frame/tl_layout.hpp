// The list cell of every post: a panel that remembers which tmeet it shows, so that the lists
// can sort and search their cells without going back to the store.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ui_layout.hpp"

class TlLayout : public eng::Layout {
public:
    TlLayout() = default;
    ~TlLayout() override = default;
    static std::shared_ptr<TlLayout> create();  // an empty cell, every record member zeroed

    // The content height of a list whose cells come first: their heights summed from 0, the
    // running sum cut to a whole number after every cell. Items that are no cell count nothing.
    static int sumHeights(const std::vector<eng::NodePtr>& items);

    std::string mTmeetCode;
    int mCharaId = 0;     // the author as drawn: 0 the player, 1-7 a follower, 11-19 a mob, or a promotion account
    int mClassId = 0;
    int mBranchId = 0;
    int mTmeetIndex = 0;
    int mPostSec = 0;
    bool mHasImage = false;
    float mHeight = 0;
};
using TlLayoutPtr = std::shared_ptr<TlLayout>;
