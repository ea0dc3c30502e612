/*
 * Records a frame as a list of operations and then sends it to SDL in one go. After begin, the
 * drawing calls turn their points into screen points, drop shapes outside the current clip, mix
 * their arguments into a running signature and append to shared vertex, index and line buffers, of
 * which an Op holds only a range. Quads in a row with the same texture share one Op. Clip changes
 * are Ops too, so submit can replay the list in order; present then shows the result.
 */
#include "engine/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/texture.hpp"

namespace eng {

// SDL scales the logical size to the output and adds letterbox bars, so everything here works in
// design units. The blend mode lets translucent lines and untextured shapes mix with what is below
// them.
Renderer::Renderer(SDL_Renderer* r, Size designSize) : mRenderer(r), mDesign(designSize) {
    SDL_RenderSetLogicalSize(mRenderer, int(designSize.width), int(designSize.height));
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

// The SDL renderer is not destroyed here; it stays with whoever created it.
Renderer::~Renderer() = default;

// submit hands the recorded vertices to SDL by a cast, so both layouts must agree.
static_assert(sizeof(Renderer::Vertex) == sizeof(SDL_Vertex) && offsetof(Renderer::Vertex, r) == offsetof(SDL_Vertex, color) &&
              offsetof(Renderer::Vertex, u) == offsetof(SDL_Vertex, tex_coord));

// ---- the signature of a frame: FNV-1a over every drawing call's arguments

void Renderer::sign(const void* bytes, size_t size) {
    auto* b = static_cast<const unsigned char*>(bytes);
    // Each byte is mixed into the result so far, so the order of the calls counts as well as their
    // content.
    for (size_t i = 0; i < size; ++i) mSignature = (mSignature ^ b[i]) * 1099511628211ull;
}

void Renderer::sign(const Affine& world, Color4B color) {
    // Copied into plain arrays so that the order of the bytes is fixed and no padding gets into
    // the signature.
    const float m[6] = {world.a, world.b, world.c, world.d, world.tx, world.ty};
    const uint8_t c[4] = {color.r, color.g, color.b, color.a};
    sign(m, sizeof m);
    sign(c, sizeof c);
}

// ---- recording

void Renderer::begin(Color3B clear) {
    mClips.clear();
    mOps.clear();
    mVertices.clear();
    mIndices.clear();
    mLinePoints.clear();
    mHeld.clear();
    mClear = clear;
    // Each frame starts from the same value, so the same calls give the same signature. Each kind
    // of call signs its own letter first, which keeps different kinds with equal numbers apart.
    mSignature = 1469598103934665603ull;
    const uint8_t call[4] = {'B', clear.r, clear.g, clear.b};
    sign(call, sizeof call);
}

namespace {
Renderer::Vertex vertex(Vec2 p, Color4B c, float u = 0, float v = 0) { return {p.x, p.y, c.r, c.g, c.b, c.a, u, v}; }
}  // namespace

// Screen points of a shape that lies wholly outside the clip (by more than a pixel, for the
// rounding of the clip to whole pixels): it would draw nothing.
bool Renderer::outsideClip(const Vec2* p, size_t n) const {
    if (!mSkipHidden) return false;
    Rect clip = mClips.empty() ? Rect(0, 0, mDesign.width, mDesign.height) : mClips.back();
    // Compares the box around the points, of which there must be at least one. With a clip from x
    // 0 to 100, a shape ending at -0.5 is kept and one ending at -1.5 is skipped.
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x); x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y); y1 = std::max(y1, p[i].y);
    }
    return x1 < clip.minX() - 1 || x0 > clip.maxX() + 1 || y1 < clip.minY() - 1 || y0 > clip.maxY() + 1;
}

// Clips are kept in screen space with y down; this turns the current one back to y up. With a
// design height of 640, a clip from y 100 to 300 starts at 340 and is 200 high.
Rect Renderer::clipBounds() const {
    if (mClips.empty()) return Rect(0, 0, mDesign.width, mDesign.height);
    const Rect& c = mClips.back();
    return Rect(c.minX(), mDesign.height - c.maxY(), c.size.width, c.size.height);
}

// The call the next shape joins: the last one when it draws quads of the same picture, else a new one.
Renderer::Op& Renderer::geometryOp(SDL_Texture* t, bool quads) {
    if (!mOps.empty()) {
        Op& last = mOps.back();
        if (last.kind == Op::Kind::Geometry && last.texture == t && last.quads && quads) return last;
    }
    Op op;
    op.kind = Op::Kind::Geometry;
    op.texture = t;
    op.quads = quads;
    // The Op starts at the present ends of both buffers, so the caller must append its vertices
    // and indices next and raise the counts. The reference returned holds only until mOps grows
    // again.
    op.first = mVertices.size();
    op.firstIndex = mIndices.size();
    mOps.push_back(op);
    return mOps.back();
}

void Renderer::drawTexture(const Texture& t, const Rect& src, Size size, const Affine& world, Color4B tint) {
    // Fully transparent pictures, like hidden ones below, leave no trace in the signature either.
    if (tint.a == 0) return;
    // Picture rows run top-down; node space runs bottom-up.
    const Vec2 corners[4] = {toScreen(world.apply({0, size.height})), toScreen(world.apply({size.width, size.height})),
                             toScreen(world.apply({size.width, 0})), toScreen(world.apply({0, 0}))};
    if (outsideClip(corners, 4)) return;
    const uint64_t picture = t.serial();
    const float area[6] = {src.origin.x, src.origin.y, src.size.width, src.size.height, size.width, size.height};
    sign("T", 1);
    sign(&picture, sizeof picture);
    sign(area, sizeof area);
    sign(world, tint);
    // Ops keep only the raw SDL texture, so the Texture is held until submit. Asked before
    // geometryOp, which may add an Op; if the last one has this texture, it is held already. A
    // texture no shared_ptr owns must be kept alive by the caller.
    bool sameAsLast = !mOps.empty() && mOps.back().texture == t.sdl();
    if (!sameAsLast)
        if (auto held = t.weak_from_this().lock()) mHeld.push_back(std::move(held));
    // Texture coordinates are fractions: pixels 64 to 128 of a picture 256 wide become 0.25 to
    // 0.5.
    float u0 = src.minX() / t.width(), u1 = src.maxX() / t.width();
    float v0 = src.minY() / t.height(), v1 = src.maxY() / t.height();
    Op& op = geometryOp(t.sdl(), true);
    // Indices count from the Op's first vertex, not from the start of the buffer. The second quad
    // of an Op has base 4 and adds 4, 5, 6 and 4, 6, 7.
    int base = int(op.count);
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (int i = 0; i < 4; ++i) mVertices.push_back(vertex(corners[i], tint, uv[i][0], uv[i][1]));
    for (int i : {0, 1, 2, 0, 2, 3}) mIndices.push_back(base + i);
    op.count += 4;
    op.indexCount += 6;
}

void Renderer::fillRect(Size size, const Affine& world, Color4B color) {
    fillPolygon({{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}}, world, color);
}

void Renderer::fillPolygon(const std::vector<Vec2>& points, const Affine& world, Color4B color) {
    if (points.size() < 3 || color.a == 0) return;
    std::vector<Vec2> screen;
    screen.reserve(points.size());
    for (auto& p : points) screen.push_back(toScreen(world.apply(p)));
    if (outsideClip(screen.data(), screen.size())) return;
    sign("P", 1);
    sign(points.data(), points.size() * sizeof(Vec2));
    sign(world, color);
    // Any shape of four points counts as a quad and may join the rectangles before it; others get
    // a call of their own.
    Op& op = geometryOp(nullptr, points.size() == 4);
    int base = int(op.count);
    for (auto& p : screen) mVertices.push_back(vertex(p, color));
    // A fan of triangles around the first point, which suits convex outlines: five points give
    // 0-1-2, 0-2-3 and 0-3-4.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        mIndices.push_back(base);
        mIndices.push_back(base + int(i));
        mIndices.push_back(base + int(i + 1));
    }
    op.count += screen.size();
    op.indexCount += 3 * (points.size() - 2);
}

void Renderer::drawPolyline(const std::vector<Vec2>& points, bool closed, const Affine& world, Color4B color) {
    if (points.size() < 2 || color.a == 0) return;
    std::vector<Vec2> screen;
    screen.reserve(points.size() + 1);
    for (auto& p : points) screen.push_back(toScreen(world.apply(p)));
    if (outsideClip(screen.data(), screen.size())) return;
    // The closing point is added only after signing, so the letter is what tells a closed line
    // from an open one.
    sign(closed ? "C" : "L", 1);
    sign(points.data(), points.size() * sizeof(Vec2));
    sign(world, color);
    if (closed) screen.push_back(screen.front());
    Op op;
    op.kind = Op::Kind::Lines;
    // The buffer holds x and y in turn, so a point's index is half the float's: after 6 floats the
    // next line starts at point 3. Lines are not merged, as that would link their ends.
    op.first = mLinePoints.size() / 2;
    op.count = screen.size();
    op.color = color;
    for (auto& p : screen) {
        mLinePoints.push_back(p.x);
        mLinePoints.push_back(p.y);
    }
    mOps.push_back(op);
}

void Renderer::pushClip(const Affine& world, Size size) {
    Vec2 a = toScreen(world.apply({0, 0})), b = toScreen(world.apply({size.width, size.height}));
    // Taking minimum and absolute difference keeps the size positive when the transform flips the
    // corners.
    Rect r(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    if (!mClips.empty()) {
        const Rect& o = mClips.back();
        float x0 = std::max(r.minX(), o.minX()), y0 = std::max(r.minY(), o.minY());
        float x1 = std::min(r.maxX(), o.maxX()), y1 = std::min(r.maxY(), o.maxY());
        // A nested clip can only narrow the one around it. With no overlap, say 0 to 100 and 150
        // to 200, the width would be -50 and becomes 0.
        r = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    mClips.push_back(r);
    applyClip();
}

void Renderer::popClip() {
    if (!mClips.empty()) mClips.pop_back();
    applyClip();
}

void Renderer::applyClip() {
    // The negative size marks "no clip" in the signature; a real clip is never below 0.
    Rect clip = mClips.empty() ? Rect(-1, -1, -1, -1) : mClips.back();
    const float area[4] = {clip.origin.x, clip.origin.y, clip.size.width, clip.size.height};
    sign("K", 1);
    sign(area, sizeof area);
    Op op;
    op.kind = Op::Kind::Clip;
    op.clipped = !mClips.empty();
    if (op.clipped) {
        const Rect& r = mClips.back();
        int c[4] = {int(std::floor(r.minX())), int(std::floor(r.minY())), int(std::ceil(r.size.width)),
                    int(std::ceil(r.size.height))};
        if (c[2] <= 0 || c[3] <= 0) c[0] = -10, c[1] = -10, c[2] = 1, c[3] = 1;  // nothing may be drawn
        std::copy(c, c + 4, op.clip);
    }
    // A clip that nothing was drawn under is replaced, and one the same as the clip in force
    // changes nothing: the calls on either side may then join.
    if (!mOps.empty() && mOps.back().kind == Op::Kind::Clip) mOps.pop_back();
    // Looks back for the last clip before this one; with none, the frame is still unclipped. If a
    // clip is popped and pushed again with nothing drawn between, the pop's Op has just been
    // removed and the old clip still holds, so nothing is added and the next quad may join the
    // last.
    auto inForce = std::find_if(mOps.rbegin(), mOps.rend(), [](const Op& o) { return o.kind == Op::Kind::Clip; });
    bool same = inForce == mOps.rend()
                    ? !op.clipped
                    : inForce->clipped == op.clipped && (!op.clipped || std::equal(op.clip, op.clip + 4, inForce->clip));
    if (!same) mOps.push_back(op);
}

// ---- sending the frame

void Renderer::submit() {
    // A clip left over from the last frame would cut the background fill below.
    SDL_RenderSetClipRect(mRenderer, nullptr);
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    // Letterbox bars stay black; the design area gets the scene's clear colour.
    SDL_SetRenderDrawColor(mRenderer, mClear.r, mClear.g, mClear.b, 255);
    SDL_FRect all{0, 0, mDesign.width, mDesign.height};
    SDL_RenderFillRectF(mRenderer, &all);
    // The clear and the background fill.
    mDrawCalls = 2;
    auto* vertices = reinterpret_cast<const SDL_Vertex*>(mVertices.data());
    for (const Op& op : mOps) {
        switch (op.kind) {
        case Op::Kind::Geometry:
            SDL_RenderGeometry(mRenderer, op.texture, vertices + op.first, int(op.count), mIndices.data() + op.firstIndex,
                               int(op.indexCount));
            ++mDrawCalls;
            break;
        case Op::Kind::Lines:
            SDL_SetRenderDrawColor(mRenderer, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_RenderDrawLinesF(mRenderer, reinterpret_cast<const SDL_FPoint*>(mLinePoints.data()) + op.first,
                                 int(op.count));
            ++mDrawCalls;
            break;
        case Op::Kind::Clip: {
            SDL_Rect c{op.clip[0], op.clip[1], op.clip[2], op.clip[3]};
            SDL_RenderSetClipRect(mRenderer, op.clipped ? &c : nullptr);
            break;
        }
        }
    }
    // Everything has been handed to SDL, so the textures may go; the Ops' raw pointers are no
    // longer backed after this.
    mHeld.clear();
}

void Renderer::present() { SDL_RenderPresent(mRenderer); }

// Call it after submit and before present, because SDL does not keep the drawn picture intact once
// it has been presented.
bool Renderer::savePng(const std::string& path) {
    // The design area of the output: in the window the letterbox bars around it are plain black.
    SDL_Rect vp;
    SDL_RenderGetViewport(mRenderer, &vp);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(mRenderer, &sx, &sy);
    // The viewport is in design units and the pixels are not: 960 units at scale 1.5 make a
    // picture 1440 wide.
    int w = int(std::lround(vp.w * sx)), h = int(std::lround(vp.h * sy));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    // The file is written only if the pixels could be read; the surface is freed either way.
    bool ok = SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) SDL_Log("screenshot %s failed: %s", path.c_str(), SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
