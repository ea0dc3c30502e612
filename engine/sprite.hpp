// Pictures on screen: a sprite shows a rectangle of a texture, named in a sprite-sheet cache or
// loaded from a file. Sheets are property lists: {"texture": "res/x.png", "frames": {name: {x,y,w,h}}},
// where a frame may instead name a picture file of its own: {name: {"file": "art/btn.png"}}.
#pragma once
#include <map>
#include <set>
#include <memory>
#include <string>

#include "engine/node.hpp"
#include "engine/texture.hpp"

namespace eng {

struct SpriteFrame {
    TexturePtr texture;
    Rect rect;  // pixels of the texture, origin top left
};
using SpriteFramePtr = std::shared_ptr<SpriteFrame>;

class SpriteFrameCache {
public:
    static SpriteFrameCache& get();
    // Loads every frame of a sheet; false with a log line when the sheet or its picture is missing.
    bool addSpriteFramesWithFile(const std::string& sheet);
    bool isLoaded(const std::string& sheet) const { return mSheets.count(sheet) > 0; }
    SpriteFramePtr find(const std::string& name) const;
    void add(const std::string& name, SpriteFramePtr f) { mFrames[name] = std::move(f); }
    void clear();

private:
    // A picture file of a sheet: small ones share the pages of one atlas, so that the sprites of
    // a screen draw in few calls; a big one (a background) is a texture of its own.
    SpriteFramePtr pictureFrame(const std::string& file);

    TextureAtlas mPictures{1024, 1024};
    std::map<std::string, SpriteFramePtr> mPictureFrames;  // by file
    std::map<std::string, SpriteFramePtr> mFrames;
    std::map<std::string, bool> mSheets;
    std::set<std::string> mMissing;
};

class Sprite : public Node {
public:
    Sprite() { setAnchorPoint({0.5f, 0.5f}); }
    static std::shared_ptr<Sprite> create();                        // empty, draws nothing
    static std::shared_ptr<Sprite> create(const std::string& file);  // a picture file
    static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& name);
    static std::shared_ptr<Sprite> createWithFrame(SpriteFramePtr f);

    // Both keep the content size in step with the picture.
    bool setTexture(const std::string& file);
    void setTexture(TexturePtr t);
    bool setSpriteFrame(const std::string& name);
    void setSpriteFrame(SpriteFramePtr f);
    const SpriteFramePtr& getSpriteFrame() const { return mFrame; }
    bool hasPicture() const { return mFrame && mFrame->texture; }
    const std::string& getSource() const { return mSource; }  // the file or frame name shown

    void setFlippedX(bool f) { mFlipX = f; }
    void setFlippedY(bool f) { mFlipY = f; }

    void draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) override;

private:
    SpriteFramePtr mFrame;
    std::string mSource;
    bool mFlipX = false, mFlipY = false;
};
using SpritePtr = std::shared_ptr<Sprite>;

// A plain coloured rectangle (backgrounds, dimmers).
class LayerColor : public Node {
public:
    static std::shared_ptr<LayerColor> create(Color4B c, Size s);
    void draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) override;
};

}  // namespace eng
