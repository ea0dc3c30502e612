/*
 * Turns surfaces into SDL textures that free themselves, caches loaded pictures by name, and packs
 * small pictures onto shared pages. A picture added to the atlas is framed in a scratch surface,
 * uploaded into the last page's texture and, while that page can still grow, copied into the
 * page's kept surface too. Growing rebuilds the texture from that surface, so the two must hold
 * the same pixels. Only the last page is tried for a new picture; earlier ones are not revisited.
 */
#include "engine/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>

#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/renderer.hpp"

namespace eng {

uint64_t Texture::nextSerial() {
    static std::atomic<uint64_t> last{0};
    // The first serial is 1, so 0 is never handed out before the counter wraps.
    return ++last;
}

Texture::~Texture() {
    if (mTexture) SDL_DestroyTexture(mTexture);
}

TexturePtr Texture::fromSurface(SDL_Surface* s) {
    // The surface stays the caller's to free, whether or not a texture comes back.
    if (!s || !Director::exists() || !Director::get().renderer()) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(Director::get().renderer()->sdl(), s);
    if (!t) {
        SDL_Log("texture: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return std::make_shared<Texture>(t, s->w, s->h);
}

TextureCache& TextureCache::get() {
    static TextureCache c;
    return c;
}

TexturePtr TextureCache::find(const std::string& key) const {
    auto it = mTextures.find(key);
    return it == mTextures.end() ? nullptr : it->second;
}

TexturePtr TextureCache::load(const std::string& name) {
    // The key is the name as asked for, not the path found. Failures are not stored, so a missing
    // picture is searched for and logged again on each call.
    if (auto t = find(name)) return t;
    std::string path = FileUtils::get().fullPathFor(name);
    if (path.empty()) {
        SDL_Log("picture not found: %s", name.c_str());
        return nullptr;
    }
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        SDL_Log("picture unreadable: %s (%s)", path.c_str(), IMG_GetError());
        return nullptr;
    }
    auto t = Texture::fromSurface(s);
    SDL_FreeSurface(s);
    if (t) mTextures[name] = t;
    return t;
}

// ---- the atlas

TextureAtlas::~TextureAtlas() { clear(); }

void TextureAtlas::clear() {
    // A page past its last growth has null pixels, which SDL_FreeSurface ignores.
    for (Page& p : mPages) SDL_FreeSurface(p.pixels);
    mPages.clear();
}

namespace {

SDL_Surface* blankPage(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) SDL_memset(s->pixels, 0, size_t(s->pitch) * size_t(s->h));
    return s;
}

// The pixels exactly as they are, onto the page.
bool copyOnto(SDL_Surface* from, SDL_Surface* to, int x, int y) {
    // Without this, pixels with alpha would be blended into the page instead of replacing it. The
    // mode stays set on the source surface.
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_Rect at{x, y, from->w, from->h};
    return SDL_BlitSurface(from, nullptr, to, &at) == 0;
}

// The ring of pixels around the picture at (x, y) of w × h takes the colour of its edge.
void frameWithEdges(SDL_Surface* page, int x, int y, int w, int h) {
    auto px = [&](int cx, int cy) -> Uint32& {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(page->pixels) + size_t(cy) * size_t(page->pitch))[cx];
    };
    for (int cy = y; cy < y + h; ++cy) {
        px(x - 1, cy) = px(x, cy);
        px(x + w, cy) = px(x + w - 1, cy);
    }
    // Runs one pixel past each side, after the side columns are filled, so the four corners get a
    // colour too.
    for (int cx = x - 1; cx <= x + w; ++cx) {
        px(cx, y - 1) = px(cx, y);
        px(cx, y + h) = px(cx, y + h - 1);
    }
}

TexturePtr textureOf(SDL_Surface* pixels) {
    TexturePtr t = Texture::fromSurface(pixels);
    if (t) SDL_SetTextureScaleMode(t->sdl(), SDL_ScaleModeLinear);
    return t;
}

}  // namespace

bool TextureAtlas::newPage() {
    Page p;
    p.height = mFirstHeight;
    SDL_Surface* pixels = blankPage(kWidth, mFirstHeight);
    if (pixels) p.texture = textureOf(pixels);
    if (!p.texture) {
        SDL_FreeSurface(pixels);
        return false;
    }
    // Only a page that can still grow needs its pixels in memory, since grow() is what reads them
    // back.
    if (mFirstHeight < mMostHeight) p.pixels = pixels;
    else SDL_FreeSurface(pixels);
    mPages.push_back(std::move(p));
    return true;
}

// A picture of w × h (its frame included) goes on the row under way, else on a new row under it.
bool TextureAtlas::fits(const Page& p, int w, int h) const {
    // With p.x at 1000, a width of 30 would end at 1030, past 1024, so the picture is measured
    // against the row below.
    int y = p.x + w <= kWidth ? p.rowY : p.rowY + p.rowHeight;
    return w <= kWidth && y + h <= p.height;
}

// A taller page with the same pictures in the same places.
bool TextureAtlas::grow(Page& p, int height) {
    // The new surface and texture are both complete before the page is touched, so a failure
    // leaves the page as it was.
    SDL_Surface* taller = p.pixels ? blankPage(kWidth, height) : nullptr;
    if (!taller || !copyOnto(p.pixels, taller, 0, 0)) {
        SDL_FreeSurface(taller);
        return false;
    }
    TexturePtr t = textureOf(taller);
    if (!t) {
        SDL_FreeSurface(taller);
        return false;
    }
    SDL_FreeSurface(p.pixels);
    p.pixels = height < mMostHeight ? taller : nullptr;  // grown for the last time: no copy needed
    if (!p.pixels) SDL_FreeSurface(taller);
    p.height = height;
    p.texture = std::move(t);  // a frame being drawn keeps the old one until it is sent
    return true;
}

std::optional<TextureAtlas::Place> TextureAtlas::add(SDL_Surface* picture) {
    int w = picture->w + 2, h = picture->h + 2;  // with its frame
    if (w > kWidth || h > mMostHeight) return std::nullopt;
    if (mPages.empty() && !newPage()) return std::nullopt;
    auto growUntilFits = [&](Page& p) {
        while (!fits(p, w, h) && p.height < mMostHeight)
            if (!grow(p, std::min(mMostHeight, p.height * 2))) return false;
        return fits(p, w, h);
    };
    // A 300-pixel-high picture needs 302, so a fresh page of 128 doubles to 256 and then 512. A
    // new page starts only when the last one cannot be made to fit.
    if (!growUntilFits(mPages.back()) && (!newPage() || !growUntilFits(mPages.back()))) return std::nullopt;
    // Taken only now, because newPage() may move the pages in memory.
    Page& p = mPages.back();
    if (p.x + w > kWidth) {
        p.rowY += p.rowHeight;
        p.x = 0;
        p.rowHeight = 0;
    }
    int x = p.x, y = p.rowY;
    SDL_Surface* framed = blankPage(w, h);
    bool ok = framed && copyOnto(picture, framed, 1, 1);
    if (ok) frameWithEdges(framed, 1, 1, picture->w, picture->h);
    SDL_Rect at{x, y, w, h};
    ok = ok && SDL_UpdateTexture(p.texture->sdl(), &at, framed->pixels, framed->pitch) == 0;
    // Keeps the surface in step with the texture; otherwise the picture would vanish at the next
    // growth.
    if (ok && p.pixels) ok = copyOnto(framed, p.pixels, x, y);
    SDL_FreeSurface(framed);
    if (!ok) return std::nullopt;
    // The position advances only after success, so a failed picture's room is used by the next
    // one.
    p.x += w;
    p.rowHeight = std::max(p.rowHeight, h);
    // The place leaves out the frame: a 10 × 10 picture put at (0, 0) gets the rectangle (1, 1,
    // 10, 10), and the next one starts at x 12.
    return Place{mPages.size() - 1, Rect(float(x + 1), float(y + 1), float(picture->w), float(picture->h))};
}

}  // namespace eng
