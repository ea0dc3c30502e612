// A button with a picture per state: normal, pressed (while the finger is on it) and disabled
// (while it is not bright). Its size is the normal picture's; the other pictures are stretched
// over it. A missing pressed picture shows the normal one; a missing disabled one shows the
// normal one tinted grey. The optional title is a label centred on the button.
#pragma once
#include <memory>
#include <string>

#include "engine/sprite.hpp"
#include "engine/ui_widget.hpp"

namespace eng {

class Label;

class Button : public Widget {
public:
    enum class State { Normal, Pressed, Disabled };

    Button();
    static std::shared_ptr<Button> create() { return std::make_shared<Button>(); }
    // Empty names leave a state without a picture.
    static std::shared_ptr<Button> create(const std::string& normal, const std::string& pressed = "",
                                          const std::string& disabled = "",
                                          TextureResType type = TextureResType::Local);

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::Local);
    bool loadTextureNormal(const std::string& name, TextureResType type = TextureResType::Local);  // sets the size
    bool loadTexturePressed(const std::string& name, TextureResType type = TextureResType::Local);
    bool loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::Local);
    const std::string& getNormalSource() const { return mNormalSource; }  // the file or frame name

    // ---- title: made on first use; a font name ending in ".fnt" is a bitmap font scaled by size / 50,
    // anything else means the system font at that size.
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& font);
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return mTitleSize; }
    void setTitleColor(Color3B c);
    Color3B getTitleColor() const { return mTitleColor; }
    std::shared_ptr<Label> getTitleLabel() const { return mTitle; }  // null while there is no title

    // ---- pressed look
    void setPressedActionEnabled(bool e) { mZoomOnPress = e; }  // off by default
    bool isPressedActionEnabled() const { return mZoomOnPress; }
    void setZoomScale(float s) { mZoomScale = s; }  // the picture grows by this share while pressed
    State getDisplayedState() const;

    void draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) override;

private:
    SpriteFramePtr load(const std::string& name, TextureResType type);
    const SpriteFramePtr& frameFor(State s) const;
    void rebuildTitle();

    SpriteFramePtr mNormal, mPressed, mDisabled;
    std::string mNormalSource;
    std::shared_ptr<Label> mTitle;
    std::string mTitleText, mTitleFont;
    float mTitleSize = 14;
    Color3B mTitleColor = Color3B::white();
    bool mZoomOnPress = false;
    float mZoomScale = 0.1f;
};
using ButtonPtr = std::shared_ptr<Button>;

}  // namespace eng
