/*
 * Paints the panel's plain background, multiplying its colour and opacity by those passed to draw,
 * channel by channel, so 128 under 128 gives 64.
 */
#include "engine/ui_layout.hpp"

#include "engine/renderer.hpp"

namespace eng {

Layout::Layout() { setAnchorPoint({0, 0}); }

void Layout::draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) {
    if (mBackgroundType != BackgroundColorType::Solid) return;
    Color3B c = mBackgroundColor;
    Color4B fill{uint8_t(c.r * color.r / 255), uint8_t(c.g * color.g / 255), uint8_t(c.b * color.b / 255),
                 uint8_t(mBackgroundOpacity * opacity / 255)};
    r.fillRect(getContentSize(), world, fill);
}

}  // namespace eng
