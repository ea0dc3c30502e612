// A panel: a rectangle that groups widgets, may paint a plain background and clip what it holds.
// A touch-enabled panel takes every touch on it, so nothing below can be touched (dialogs, the
// touch blocker put up while a reply is resolved).
#pragma once
#include <memory>

#include "engine/ui_widget.hpp"

namespace eng {

class Layout : public Widget {
public:
    enum class BackgroundColorType { None, Solid };

    Layout();
    static std::shared_ptr<Layout> create() { return std::make_shared<Layout>(); }

    void setBackgroundColorType(BackgroundColorType t) { mBackgroundType = t; }
    BackgroundColorType getBackgroundColorType() const { return mBackgroundType; }
    void setBackgroundColor(Color3B c) { mBackgroundColor = c; }
    Color3B getBackgroundColor() const { return mBackgroundColor; }
    void setBackgroundColorOpacity(uint8_t o) { mBackgroundOpacity = o; }  // apart from the node's opacity
    uint8_t getBackgroundColorOpacity() const { return mBackgroundOpacity; }

    void draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) override;

private:
    BackgroundColorType mBackgroundType = BackgroundColorType::None;
    Color3B mBackgroundColor = Color3B::white();
    uint8_t mBackgroundOpacity = 255;
};
using LayoutPtr = std::shared_ptr<Layout>;

}  // namespace eng
