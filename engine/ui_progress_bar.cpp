/*
 * Draws a percentage of a sprite's picture by cutting the same share out of the texture frame and
 * out of the bar's area. visibleRect turns the percentage, midpoint and rate into a rectangle, and
 * draw maps that rectangle onto the frame's pixels, so the picture is cropped and not squeezed.
 * The sprite supplies only its frame, colour and opacity.
 */
#include "engine/ui_progress_bar.hpp"

#include <algorithm>

#include "engine/renderer.hpp"

namespace eng {

ProgressBar::ProgressBar() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<ProgressBar> ProgressBar::create(SpritePtr sprite) {
    auto b = std::make_shared<ProgressBar>();
    b->setSprite(std::move(sprite));
    return b;
}

void ProgressBar::setSprite(SpritePtr sprite) {
    mSprite = std::move(sprite);
    if (mSprite) setContentSize(mSprite->getContentSize());
}

void ProgressBar::setPercentage(float p) { mPercentage = std::clamp(p, 0.f, 100.f); }

namespace {
// One axis of the shown part as a share [lo, hi] of 0..1: a span of the changing length centred on
// the midpoint, pushed back inside when it sticks out.
void span(float mid, float rate, float alpha, float& lo, float& hi) {
    // The rate mixes a full length with the percentage: rate 1 at 30 percent gives half 0.15,
    // while rate 0 gives 0.5, the whole axis.
    float half = ((1 - rate) + alpha * rate) * 0.5f;
    lo = mid - half;
    hi = mid + half;
    // Moves the excess to the other side so the length is kept: midpoint 0 with half 0.15 turns
    // -0.15..0.15 into 0..0.3.
    if (lo < 0) { hi -= lo; lo = 0; }
    if (hi > 1) { lo -= hi - 1; hi = 1; }
    lo = std::max(lo, 0.f);
}
}  // namespace

Rect ProgressBar::visibleRect() const {
    float alpha = mPercentage / 100, x0, x1, y0, y1;
    span(mMidpoint.x, mRate.x, alpha, x0, x1);
    span(mMidpoint.y, mRate.y, alpha, y0, y1);
    Size s = getContentSize();
    return {x0 * s.width, y0 * s.height, (x1 - x0) * s.width, (y1 - y0) * s.height};
}

void ProgressBar::draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) {
    if (!mSprite || !mSprite->hasPicture()) return;
    Rect part = visibleRect();
    Size s = getContentSize();
    if (part.size.width <= 0 || part.size.height <= 0 || s.width <= 0 || s.height <= 0) return;
    const SpriteFrame& f = *mSprite->getSpriteFrame();
    // The picture's rows run top-down, the bar's space bottom-up.
    float kx = f.rect.size.width / s.width, ky = f.rect.size.height / s.height;
    // The vertical start is measured from the top: with a bar 100 high, a frame of 200 rows and
    // the bottom 30 shown, ky is 2 and the cut starts 140 rows down and is 60 rows high.
    Rect src(f.rect.minX() + part.minX() * kx, f.rect.minY() + (s.height - part.maxY()) * ky,
             part.size.width * kx, part.size.height * ky);
    Affine at = world * Affine{1, 0, 0, 1, part.minX(), part.minY()};
    Color3B sc = mSprite->getColor();
    Color4B tint{uint8_t(color.r * sc.r / 255), uint8_t(color.g * sc.g / 255), uint8_t(color.b * sc.b / 255),
                 uint8_t(opacity * mSprite->getOpacity() / 255)};
    r.drawTexture(*f.texture, src, part.size, at, tint);
}

}  // namespace eng
