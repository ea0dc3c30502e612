#include "engine/renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/texture.hpp"

namespace eng {

Renderer::Renderer(SDL_Renderer* r, Size designSize) : mRenderer(r), mDesign(designSize) {
    SDL_RenderSetLogicalSize(mRenderer, int(designSize.width), int(designSize.height));
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
}

// ---- the signature of a frame: FNV-1a over every drawing call's arguments

void Renderer::beginSignature() {
    mSigning = true;
    mSignature = 1469598103934665603ull;
}

uint64_t Renderer::endSignature() {
    mSigning = false;
    return mSignature;
}

void Renderer::sign(const void* bytes, size_t size) {
    auto* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) mSignature = (mSignature ^ b[i]) * 1099511628211ull;
}

void Renderer::sign(const Affine& world, Color4B color) {
    const float m[6] = {world.a, world.b, world.c, world.d, world.tx, world.ty};
    const uint8_t c[4] = {color.r, color.g, color.b, color.a};
    sign(m, sizeof m);
    sign(c, sizeof c);
}

// ---- drawing

void Renderer::begin(Color3B clear) {
    mClips.clear();
    if (mSigning) {
        const uint8_t call[4] = {'B', clear.r, clear.g, clear.b};
        return sign(call, sizeof call);
    }
    mDrawCalls = 2;  // the clear and the design area
    SDL_RenderSetClipRect(mRenderer, nullptr);
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    // Letterbox bars stay black; the design area gets the scene's clear colour.
    SDL_SetRenderDrawColor(mRenderer, clear.r, clear.g, clear.b, 255);
    SDL_FRect all{0, 0, mDesign.width, mDesign.height};
    SDL_RenderFillRectF(mRenderer, &all);
}

namespace {
SDL_Vertex vertex(Vec2 p, Color4B c, float u = 0, float v = 0) {
    return SDL_Vertex{{p.x, p.y}, {c.r, c.g, c.b, c.a}, {u, v}};
}
}  // namespace

// Screen points of a shape that lies wholly outside the clip (by more than a pixel, for the
// rounding of the clip to whole pixels): it would draw nothing.
bool Renderer::outsideClip(const Vec2* p, size_t n) const {
    if (!mSkipHidden) return false;
    Rect clip = mClips.empty() ? Rect(0, 0, mDesign.width, mDesign.height) : mClips.back();
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x); x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y); y1 = std::max(y1, p[i].y);
    }
    return x1 < clip.minX() - 1 || x0 > clip.maxX() + 1 || y1 < clip.minY() - 1 || y0 > clip.maxY() + 1;
}

Rect Renderer::clipBounds() const {
    if (mClips.empty()) return Rect(0, 0, mDesign.width, mDesign.height);
    const Rect& c = mClips.back();
    return Rect(c.minX(), mDesign.height - c.maxY(), c.size.width, c.size.height);
}

void Renderer::drawTexture(const Texture& t, const Rect& src, Size size, const Affine& world, Color4B tint) {
    if (tint.a == 0) return;
    // Picture rows run top-down; node space runs bottom-up.
    const Vec2 corners[4] = {toScreen(world.apply({0, size.height})), toScreen(world.apply({size.width, size.height})),
                             toScreen(world.apply({size.width, 0})), toScreen(world.apply({0, 0}))};
    if (outsideClip(corners, 4)) return;
    if (mSigning) {
        const uint64_t picture = t.serial();
        const float area[6] = {src.origin.x, src.origin.y, src.size.width, src.size.height, size.width, size.height};
        sign("T", 1);
        sign(&picture, sizeof picture);
        sign(area, sizeof area);
        return sign(world, tint);
    }
    float u0 = src.minX() / t.width(), u1 = src.maxX() / t.width();
    float v0 = src.minY() / t.height(), v1 = src.maxY() / t.height();
    SDL_Vertex v[4] = {vertex(corners[0], tint, u0, v0), vertex(corners[1], tint, u1, v0),
                       vertex(corners[2], tint, u1, v1), vertex(corners[3], tint, u0, v1)};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(mRenderer, t.sdl(), v, 4, idx, 6);
    ++mDrawCalls;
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
    if (mSigning) {
        sign("P", 1);
        sign(points.data(), points.size() * sizeof(Vec2));
        return sign(world, color);
    }
    std::vector<SDL_Vertex> v;
    v.reserve(points.size());
    for (auto& p : screen) v.push_back(vertex(p, color));
    std::vector<int> idx;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        idx.push_back(0);
        idx.push_back(int(i));
        idx.push_back(int(i + 1));
    }
    SDL_RenderGeometry(mRenderer, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()));
    ++mDrawCalls;
}

void Renderer::drawPolyline(const std::vector<Vec2>& points, bool closed, const Affine& world, Color4B color) {
    if (points.size() < 2 || color.a == 0) return;
    std::vector<Vec2> screen;
    screen.reserve(points.size());
    for (auto& p : points) screen.push_back(toScreen(world.apply(p)));
    if (outsideClip(screen.data(), screen.size())) return;
    if (mSigning) {
        sign(closed ? "C" : "L", 1);
        sign(points.data(), points.size() * sizeof(Vec2));
        return sign(world, color);
    }
    std::vector<SDL_FPoint> pts;
    for (auto& s : screen) pts.push_back({s.x, s.y});
    if (closed) pts.push_back(pts.front());
    SDL_SetRenderDrawColor(mRenderer, color.r, color.g, color.b, color.a);
    SDL_RenderDrawLinesF(mRenderer, pts.data(), int(pts.size()));
    ++mDrawCalls;
}

void Renderer::pushClip(const Affine& world, Size size) {
    Vec2 a = toScreen(world.apply({0, 0})), b = toScreen(world.apply({size.width, size.height}));
    Rect r(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    if (!mClips.empty()) {
        const Rect& o = mClips.back();
        float x0 = std::max(r.minX(), o.minX()), y0 = std::max(r.minY(), o.minY());
        float x1 = std::min(r.maxX(), o.maxX()), y1 = std::min(r.maxY(), o.maxY());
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
    if (mSigning) {
        Rect clip = mClips.empty() ? Rect(-1, -1, -1, -1) : mClips.back();
        const float area[4] = {clip.origin.x, clip.origin.y, clip.size.width, clip.size.height};
        sign("K", 1);
        return sign(area, sizeof area);
    }
    if (mClips.empty()) {
        SDL_RenderSetClipRect(mRenderer, nullptr);
        return;
    }
    const Rect& r = mClips.back();
    SDL_Rect c{int(std::floor(r.minX())), int(std::floor(r.minY())), int(std::ceil(r.size.width)),
               int(std::ceil(r.size.height))};
    if (c.w <= 0 || c.h <= 0) c = SDL_Rect{-10, -10, 1, 1};  // nothing may be drawn
    SDL_RenderSetClipRect(mRenderer, &c);
}

void Renderer::present() { SDL_RenderPresent(mRenderer); }

bool Renderer::savePng(const std::string& path) {
    // The design area of the output: in the window the letterbox bars around it are plain black.
    SDL_Rect vp;
    SDL_RenderGetViewport(mRenderer, &vp);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(mRenderer, &sx, &sy);
    int w = int(std::lround(vp.w * sx)), h = int(std::lround(vp.h * sy));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) SDL_Log("screenshot %s failed: %s", path.c_str(), SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
