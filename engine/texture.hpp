// Pictures on the graphics device, loaded once and shared.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.hpp"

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

// Pictures packed in rows onto big textures, so that the pictures of one page draw in one call.
// A page grows taller as pictures come, up to its largest, then a new one starts; a picture
// keeps its place for the page's life. Each picture is framed by a copy of its edge pixels, so
// that a scaled drawing samples what the picture alone would show at its edges.
class TextureAtlas {
public:
    struct Place {
        size_t page = 0;
        Rect rect;  // pixels of the page
    };
    static constexpr int kWidth = 1024;

    // A page starts at the first height and grows up to the most: letters come one by one onto
    // pages that grow; pictures, whose frames hold their page, onto pages that never do.
    explicit TextureAtlas(int firstHeight = 128, int mostHeight = 2048)
        : mFirstHeight(firstHeight), mMostHeight(mostHeight) {}
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // A copy of the picture's pixels on a page; none when it is too big or no renderer draws.
    std::optional<Place> add(SDL_Surface* picture);
    const TexturePtr& page(size_t i) const { return mPages[i].texture; }
    size_t pages() const { return mPages.size(); }
    void clear();

private:
    struct Page {
        SDL_Surface* pixels = nullptr;  // what the texture holds, kept while the page may grow
        TexturePtr texture;
        int height = 0;
        int x = 0, rowY = 0, rowHeight = 0;  // where the next picture goes
    };
    bool fits(const Page& p, int w, int h) const;
    bool grow(Page& p, int height);
    bool newPage();

    int mFirstHeight, mMostHeight;
    std::vector<Page> mPages;
};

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
