// Pictures on the graphics device, loaded once and shared.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct SDL_Texture;
struct SDL_Surface;
struct SDL_Renderer;

namespace eng {

class Texture : public std::enable_shared_from_this<Texture> {
public:
    Texture(SDL_Texture* t, int w, int h) : mTexture(t), mWidth(w), mHeight(h), mSerial(nextSerial()) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    SDL_Texture* sdl() const { return mTexture; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    // Different for every picture of the run, even one made where a freed one was.
    uint64_t serial() const { return mSerial; }

    // Takes a copy of the surface's pixels; null when there is no renderer.
    static std::shared_ptr<Texture> fromSurface(SDL_Surface* s);

private:
    static uint64_t nextSerial();

    SDL_Texture* mTexture;
    int mWidth, mHeight;
    uint64_t mSerial;
};
using TexturePtr = std::shared_ptr<Texture>;

class TextureCache {
public:
    static TextureCache& get();
    // A resource name found through the search path; null (and one log line) when missing.
    TexturePtr load(const std::string& name);
    void add(const std::string& key, TexturePtr t) { mTextures[key] = std::move(t); }
    TexturePtr find(const std::string& key) const;
    void clear() { mTextures.clear(); }

private:
    std::map<std::string, TexturePtr> mTextures;
};

}  // namespace eng
