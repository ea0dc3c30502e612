/*
 * Blends the overlapping part of two pictures: compositeOver brings the source to RGBA32, clips it
 * to the destination and hands each pair of pixels to blendPixel.
 */
#include "tools/asset_gen/composite.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace assetgen {

namespace {

void blendPixel(uint8_t* d, const uint8_t* s, float opacity) {
    float sa = s[3] / 255.0f * opacity;
    if (sa <= 0) return;
    float da = d[3] / 255.0f;
    float oa = sa + da * (1 - sa);
    // Dividing by oa keeps colours straight: white at half opacity over a clear pixel stays 255.
    // oa is above 0 because sa is.
    for (int k = 0; k < 3; ++k) d[k] = uint8_t(std::clamp((s[k] * sa + d[k] * da * (1 - sa)) / oa + 0.5f, 0.0f, 255.0f));
    d[3] = uint8_t(std::clamp(oa * 255 + 0.5f, 0.0f, 255.0f));
}

}  // namespace

void compositeOver(SDL_Surface* dst, SDL_Surface* src, int x, int y, float opacity) {
    SDL_Surface* s = src->format->format == SDL_PIXELFORMAT_RGBA32 ? src : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return;
    SDL_LockSurface(dst);
    SDL_LockSurface(s);
    // With y = -3 the first source row used is 3, which lands on row 0.
    for (int row = std::max(0, -y); row < s->h && row + y < dst->h; ++row) {
        auto* srow = static_cast<uint8_t*>(s->pixels) + row * s->pitch;
        auto* drow = static_cast<uint8_t*>(dst->pixels) + (row + y) * dst->pitch;
        for (int col = std::max(0, -x); col < s->w && col + x < dst->w; ++col) blendPixel(drow + (col + x) * 4, srow + col * 4, opacity);
    }
    SDL_UnlockSurface(s);
    SDL_UnlockSurface(dst);
    if (s != src) SDL_FreeSurface(s);
}

}  // namespace assetgen
