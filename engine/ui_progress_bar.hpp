// A bar that shows part of a sprite's picture by a percentage (gauges, the loading bar). The part
// grows from the midpoint along the change rate: midpoint (0, y) with rate (1, 0) fills from the
// left, midpoint (x, 0) with rate (0, 1) from the bottom; an axis with rate 0 is always full.
#pragma once
#include <memory>

#include "engine/sprite.hpp"

namespace eng {

class ProgressBar : public Node {
public:
    ProgressBar();
    static std::shared_ptr<ProgressBar> create(SpritePtr sprite);

    void setSprite(SpritePtr sprite);  // takes the sprite's size; the sprite is not a child
    const SpritePtr& getSprite() const { return mSprite; }
    void setMidpoint(Vec2 m) { mMidpoint = m; }
    Vec2 getMidpoint() const { return mMidpoint; }
    void setBarChangeRate(Vec2 r) { mRate = r; }
    Vec2 getBarChangeRate() const { return mRate; }
    void setPercentage(float p);  // kept within 0 to 100
    float getPercentage() const { return mPercentage; }

    // The part shown, in the bar's own space (0,0)-(content size).
    Rect visibleRect() const;
    void draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) override;
    bool drawsInsideBox() const override { return false; }

private:
    SpritePtr mSprite;
    Vec2 mMidpoint{0.5f, 0.5f};
    Vec2 mRate{1, 1};
    float mPercentage = 0;
};
using ProgressBarPtr = std::shared_ptr<ProgressBar>;

}  // namespace eng
