// The news list: the hints item until follower 6's normal end, then one item per follower 1-6
// who has gone up in flames (type 10).
#pragma once
#include <memory>

#include "frame/common.hpp"

class TlLayout;

class TmNewsScene : public Common {
public:
    ~TmNewsScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;

    // The row of item 0 (hints) or 1-6 (a follower's news); the news rows open their article.
    std::shared_ptr<TlLayout> getNewsCell(int item);
};
