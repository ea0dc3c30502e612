// The flaming ending (type 3): the follower's post goes up in flames; its retweet, favourite and
// notice counters climb for as long as the layout's "show" animation lasts, then the player is
// taken back to where the ending started (the home page, the mail or the thread).
#pragma once
#include "engine/label.hpp"
#include "frame/common.hpp"

class FireEndingScene : public Common {
public:
    ~FireEndingScene() override;
    bool setup() override;
    void onEnterTransitionDidFinish() override;

    void countUp(float dt);  // each counter grows by its own 1 to 10

    int mRtCount = 0;
    int mFavCount = 0;
    int mBatchCount = 0;
    eng::LabelPtr mRtLabel;     // "labelRt"
    eng::LabelPtr mFavLabel;    // "labelFav"
    eng::LabelPtr mBatchLabel;  // "spriteBatch/labelBatch"

private:
    void leave();
};
