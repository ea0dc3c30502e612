/*
 * Turns picture files into textures and shares them by name. A load asks the cache first, then
 * resolves the path, decodes the file to a surface and uploads that through the Director's
 * renderer. The cache holds a shared pointer, so a cached texture outlives its users until its
 * entry is cleared or replaced.
 */
#include "engine/texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>

#include "engine/director.hpp"
#include "engine/file_utils.hpp"
#include "engine/renderer.hpp"

namespace eng {

uint64_t Texture::nextSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

Texture::~Texture() {
    if (mTexture) SDL_DestroyTexture(mTexture);
}

TexturePtr Texture::fromSurface(SDL_Surface* s) {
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
    // The texture has its own copy of the pixels, so the surface goes whether or not the upload
    // worked.
    SDL_FreeSurface(s);
    // Failures are not remembered: the next load of this name tries the file again.
    if (t) mTextures[name] = t;
    return t;
}

}  // namespace eng
