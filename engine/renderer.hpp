// Drawing in design coordinates (640 wide, origin bottom left) onto an SDL renderer: the window's,
// or in headless play an offscreen one whose pixels are the same from run to run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.hpp"

struct SDL_Renderer;

namespace eng {

class Texture;

class Renderer {
public:
    Renderer(SDL_Renderer* r, Size designSize);

    SDL_Renderer* sdl() const { return mRenderer; }
    Size designSize() const { return mDesign; }

    void begin(Color3B clear);
    // The picture rectangle src (pixels) stretched over the node rectangle (0,0)-(size).
    void drawTexture(const Texture& t, const Rect& src, Size size, const Affine& world, Color4B tint);
    void fillRect(Size size, const Affine& world, Color4B color);
    void fillPolygon(const std::vector<Vec2>& points, const Affine& world, Color4B color);  // convex
    void drawPolyline(const std::vector<Vec2>& points, bool closed, const Affine& world, Color4B color);
    void pushClip(const Affine& world, Size size);
    void popClip();
    // The rectangle drawing is clipped to now, in design coordinates: the design area when
    // nothing clips. What lies wholly outside it is not drawn.
    Rect clipBounds() const;
    // Off, everything is drawn, shown or not: the pictures that skipping must leave as they were.
    void setSkippingHidden(bool v) { mSkipHidden = v; }
    bool skipsHidden() const { return mSkipHidden; }
    void present();

    // While signing, the drawing calls draw nothing: they fold what they would draw into a
    // signature. Two frames with the same signature look the same, so the second need not be drawn.
    void beginSignature();
    uint64_t endSignature();

    // How many drawing calls went to SDL since the frame began (the clear and the calls of
    // everything drawn; none while signing). Each costs the graphics device a draw call.
    int drawCalls() const { return mDrawCalls; }

    // Saves exactly what the window shows as a PNG; false with a log line on failure.
    bool savePng(const std::string& path);

private:
    Vec2 toScreen(Vec2 design) const { return {design.x, mDesign.height - design.y}; }
    void applyClip();
    bool outsideClip(const Vec2* screenPoints, size_t count) const;
    void sign(const void* bytes, size_t size);
    void sign(const Affine& world, Color4B color);

    SDL_Renderer* mRenderer;
    Size mDesign;
    std::vector<Rect> mClips;  // in screen coordinates
    bool mSigning = false;
    uint64_t mSignature = 0;
    int mDrawCalls = 0;
    bool mSkipHidden = true;
};

}  // namespace eng
