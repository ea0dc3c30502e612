// Drawing in design coordinates (640 wide, origin bottom left) onto an SDL renderer: the window's,
// or in headless play an offscreen one whose pixels are the same from run to run.
//
// A frame is recorded first and sent to SDL as a whole (submit): the shapes of one picture that
// follow each other go in one call, what lies wholly outside the clip is dropped, and the frame's
// signature comes with the recording, so a frame that would look like the one on screen need
// not be sent at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class Texture;

class Renderer {
public:
    Renderer(SDL_Renderer* r, Size designSize);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return mRenderer; }
    Size designSize() const { return mDesign; }

    // Starts recording a frame cleared to the colour (the letterbox bars stay black).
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

    // Two frames with the same signature look the same: what was recorded since begin.
    uint64_t signature() const { return mSignature; }
    // Sends the recorded frame to SDL; then drawCalls() tells how many calls it took.
    void submit();
    void present();
    // Calls to SDL of the frame submitted last (the clear included). Each costs the graphics
    // device a draw call.
    int drawCalls() const { return mDrawCalls; }

    // Saves exactly what the window shows as a PNG; false with a log line on failure.
    bool savePng(const std::string& path);

    struct Vertex {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };

private:
    struct Op {
        enum class Kind { Geometry, Lines, Clip };
        Kind kind = Kind::Geometry;
        SDL_Texture* texture = nullptr;
        bool quads = false;  // only quads join a call: SDL draws a call's pairs of triangles as rectangles
        size_t first = 0, count = 0;            // vertices, or line points
        size_t firstIndex = 0, indexCount = 0;  // indices into the op's own vertices
        Color4B color;                           // of lines
        bool clipped = false;
        int clip[4] = {0, 0, 0, 0};  // x, y, w, h in screen pixels
    };

    Vec2 toScreen(Vec2 design) const { return {design.x, mDesign.height - design.y}; }
    bool outsideClip(const Vec2* screenPoints, size_t count) const;
    void applyClip();
    Op& geometryOp(SDL_Texture* t, bool quads);
    void sign(const void* bytes, size_t size);
    void sign(const Affine& world, Color4B color);

    SDL_Renderer* mRenderer;
    Size mDesign;
    std::vector<Rect> mClips;  // in screen coordinates
    bool mSkipHidden = true;
    uint64_t mSignature = 0;
    int mDrawCalls = 0;
    // the frame recorded
    Color3B mClear;
    std::vector<Op> mOps;
    std::vector<Vertex> mVertices;
    std::vector<int> mIndices;
    std::vector<float> mLinePoints;  // x, y pairs
    std::vector<std::shared_ptr<const Texture>> mHeld;  // the pictures drawn, kept alive until submitted
};

}  // namespace eng
