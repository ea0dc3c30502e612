/*
 * Turns sheet entries and picture files into shared frames, each a texture with a pixel rectangle,
 * and draws them as nodes. A sheet has to be added before its names can be found; a sprite then
 * holds its frame by shared pointer, so emptying or refilling the cache does not change what it
 * already shows. Giving a sprite a picture also sets its content size, and drawing stretches the
 * picture over whatever that size is by then.
 */
#include "engine/sprite.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/plist.hpp"
#include "engine/file_utils.hpp"
#include "engine/renderer.hpp"

namespace eng {

SpriteFrameCache& SpriteFrameCache::get() {
    static SpriteFrameCache c;
    return c;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    // A sheet is read once; a failed one is not marked as loaded, so the next call tries it again.
    if (isLoaded(sheet)) return true;
    auto parsed = readPlistFile(FileUtils::get().fullPathFor(sheet));
    if (!parsed.ok()) {
        // Said once: every screen asks for the same sheets again.
        if (mMissing.insert(sheet).second) SDL_Log("sprite sheet %s: %s", sheet.c_str(), parsed.error.c_str());
        return false;
    }
    // A frame is a rectangle of the sheet's picture, or a picture file of its own.
    TexturePtr sheetTexture;
    // Without a "texture" entry this stays null, and only frames that name their own file are
    // added.
    if (parsed.value.has("texture")) sheetTexture = TextureCache::get().load(parsed.value["texture"].asString());
    for (const auto& [name, r] : parsed.value["frames"].asMap()) {
        if (r.has("file")) {
            if (auto f = pictureFrame(r["file"].asString())) mFrames[name] = f;
            continue;
        }
        auto f = std::make_shared<SpriteFrame>();
        f->texture = sheetTexture;
        if (!f->texture) continue;
        if (r.has("w")) {
            f->rect = Rect(r["x"].asFloat(), r["y"].asFloat(), r["w"].asFloat(), r["h"].asFloat());
        } else {
            f->rect = Rect(0, 0, float(f->texture->width()), float(f->texture->height()));
        }
        // A name already in the cache, from another sheet or from add(), is replaced.
        mFrames[name] = f;
    }
    mSheets[sheet] = true;
    return true;
}

namespace {
constexpr int kLargestPacked = 256;  // pixels high: a taller picture is a texture of its own
}

SpriteFramePtr SpriteFrameCache::pictureFrame(const std::string& file) {
    if (auto it = mPictureFrames.find(file); it != mPictureFrames.end()) return it->second;
    auto f = std::make_shared<SpriteFrame>();
    std::string path = FileUtils::get().fullPathFor(file);
    SDL_Surface* s = path.empty() ? nullptr : IMG_Load(path.c_str());
    // Only the height is measured: 600x256 is offered to the atlas, 100x257 is not. When the atlas
    // gives no place, the picture is loaded as a texture of its own.
    auto place = s && s->h <= kLargestPacked ? mPictures.add(s) : std::nullopt;
    if (place) {
        f->texture = mPictures.page(place->page);
        f->rect = place->rect;
    } else {
        f->texture = TextureCache::get().load(file);  // says why when it cannot
        if (f->texture) f->rect = Rect(0, 0, float(f->texture->width()), float(f->texture->height()));
    }
    if (s) SDL_FreeSurface(s);
    // A failure is not remembered, so the file is tried again when next asked for.
    if (!f->texture) return nullptr;
    mPictureFrames[file] = f;
    return f;
}

SpriteFramePtr SpriteFrameCache::find(const std::string& name) const {
    auto it = mFrames.find(name);
    return it == mFrames.end() ? nullptr : it->second;
}

// The sheet marks must go together with the frames: a sheet still marked as loaded would be
// skipped, and its names would never be found again.
void SpriteFrameCache::clear() {
    mFrames.clear();
    mPictureFrames.clear();
    mPictures.clear();
    mSheets.clear();
    mMissing.clear();
}

std::shared_ptr<Sprite> Sprite::create() { return std::make_shared<Sprite>(); }

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
    auto s = create();
    s->setTexture(file);
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    auto s = create();
    s->setSpriteFrame(name);
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithFrame(SpriteFramePtr f) {
    auto s = create();
    s->setSpriteFrame(std::move(f));
    return s;
}

bool Sprite::setTexture(const std::string& file) {
    mSource = file;
    auto t = TextureCache::get().load(file);
    setTexture(t);
    return t != nullptr;
}

void Sprite::setTexture(TexturePtr t) {
    if (!t) {
        mFrame.reset();
        return;
    }
    auto f = std::make_shared<SpriteFrame>();
    // The size is read before t is moved from on the next line.
    f->rect = Rect(0, 0, float(t->width()), float(t->height()));
    f->texture = std::move(t);
    mFrame = f;
    setContentSize(f->rect.size);
}

bool Sprite::setSpriteFrame(const std::string& name) {
    auto f = SpriteFrameCache::get().find(name);
    if (!f) SDL_Log("sprite frame not found: %s", name.c_str());
    // The name is kept even when no frame was found; the sprite then draws nothing and keeps its
    // former content size.
    mSource = name;
    setSpriteFrame(f);
    return f != nullptr;
}

void Sprite::setSpriteFrame(SpriteFramePtr f) {
    mFrame = std::move(f);
    if (mFrame) setContentSize(mFrame->rect.size);
}

void Sprite::draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) {
    if (!hasPicture()) return;
    Rect src = mFrame->rect;
    Affine w = world;
    Size s = getContentSize();
    // The shift by the width keeps the mirrored picture inside its own rectangle: at width 100, x
    // = 10 goes to -10 + 100 = 90.
    if (mFlipX) w = w * Affine{-1, 0, 0, 1, s.width, 0};
    if (mFlipY) w = w * Affine{1, 0, 0, -1, 0, s.height};
    r.drawTexture(*mFrame->texture, src, s, w, {color.r, color.g, color.b, opacity});
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B c, Size s) {
    auto l = std::make_shared<LayerColor>();
    // Alpha is stored apart as the node's opacity, and draw() joins the two again from its
    // arguments.
    l->setColor({c.r, c.g, c.b});
    l->setOpacity(c.a);
    l->setContentSize(s);
    return l;
}

void LayerColor::draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) {
    r.fillRect(getContentSize(), world, {color.r, color.g, color.b, opacity});
}

}  // namespace eng
