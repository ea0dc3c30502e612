/*
 * A button that draws one of three pictures and an optional title over it. The load methods turn
 * names into sprite frames, the title setters store their values and update or rebuild the label,
 * and draw picks the picture for the current state on each call. A missing pressed or disabled
 * picture falls back to the normal one.
 */
#include "engine/ui_button.hpp"

#include <SDL.h>

#include "engine/label.hpp"
#include "engine/renderer.hpp"
#include "engine/texture.hpp"

namespace eng {

namespace {
constexpr Color3B kDimmed{128, 128, 128};

// Scales each channel with 255 as one: 200 times 128 gives 100, and white leaves the other colour
// unchanged.
Color3B times(Color3B a, Color3B b) {
    return {uint8_t(a.r * b.r / 255), uint8_t(a.g * b.g / 255), uint8_t(a.b * b.b / 255)};
}

bool isBitmapFont(const std::string& font) {
    return font.size() > 4 && font.compare(font.size() - 4, 4, ".fnt") == 0;
}
}  // namespace

Button::Button() { setTouchEnabled(true); }

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, TextureResType type) {
    auto b = create();
    b->loadTextures(normal, pressed, disabled, type);
    return b;
}

// ---- pictures

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

SpriteFramePtr Button::load(const std::string& name, TextureResType type) {
    if (name.empty()) return nullptr;
    if (type == TextureResType::Plist) {
        auto f = SpriteFrameCache::get().find(name);
        if (!f) SDL_Log("button picture: sprite frame not found: %s", name.c_str());
        return f;
    }
    auto t = TextureCache::get().load(name);
    if (!t) return nullptr;
    auto f = std::make_shared<SpriteFrame>();
    // The size is read before the texture pointer is moved away on the next line.
    f->rect = Rect(0, 0, float(t->width()), float(t->height()));
    f->texture = std::move(t);
    return f;
}

bool Button::loadTextureNormal(const std::string& name, TextureResType type) {
    mNormal = load(name, type);
    mNormalSource = name;
    // Only the normal picture sets the button's size; if it fails to load, the former size stays.
    if (mNormal) setContentSize(mNormal->rect.size);
    return mNormal != nullptr;
}

bool Button::loadTexturePressed(const std::string& name, TextureResType type) {
    mPressed = load(name, type);
    return mPressed != nullptr;
}

bool Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    mDisabled = load(name, type);
    return mDisabled != nullptr;
}

// ---- title

void Button::setTitleText(const std::string& text) {
    mTitleText = text;
    if (mTitle) mTitle->setString(text);
    else rebuildTitle();
}

std::string Button::getTitleText() const { return mTitleText; }

void Button::setTitleFontName(const std::string& font) {
    mTitleFont = font;
    rebuildTitle();
}

void Button::setTitleFontSize(float size) {
    mTitleSize = size;
    rebuildTitle();
}

void Button::setTitleColor(Color3B c) {
    mTitleColor = c;
    if (mTitle) mTitle->setColor(c);
}

void Button::rebuildTitle() {
    // With no text and no label there is nothing to show; the font and size are kept for the label
    // made later.
    if (mTitleText.empty() && !mTitle) return;
    bool bitmap = isBitmapFont(mTitleFont);
    mTitle = bitmap ? Label::createWithBMFont(mTitleFont, mTitleText)
                    : Label::createWithSystemFont(mTitleText, mTitleSize);
    if (!mTitle) return;
    // A bitmap font has no size parameter here, so the label is scaled: size 50 gives 1 and size
    // 25 gives 0.5.
    if (bitmap) mTitle->setScale(mTitleSize / 50);
    mTitle->setAnchorPoint({0.5f, 0.5f});
    // A new label knows nothing of earlier setters, so the stored colour is applied again.
    mTitle->setColor(mTitleColor);
}

// ---- drawing

Button::State Button::getDisplayedState() const {
    // Tested first, so a button that is not bright shows as disabled even while highlighted.
    if (!isBright()) return State::Disabled;
    return isHighlighted() ? State::Pressed : State::Normal;
}

const SpriteFramePtr& Button::frameFor(State s) const {
    if (s == State::Disabled && mDisabled) return mDisabled;
    if (s == State::Pressed && mPressed) return mPressed;
    return mNormal;
}

void Button::draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) {
    State s = getDisplayedState();
    Size size = getContentSize();
    Affine w = world;
    if (s == State::Pressed && mZoomOnPress) {
        // Grows about the centre, as if pressed towards the player.
        float k = 1 + mZoomScale;
        // The shift keeps the centre in place. With a width of 100 and mZoomScale at 0.1, k is 1.1
        // and the shift -5, so the picture spans -5 to 105. The content size itself does not
        // change.
        w = world * Affine{k, 0, 0, k, size.width * (1 - k) / 2, size.height * (1 - k) / 2};
    }
    // A disabled picture is drawn in its own colours; only the normal picture standing in for it
    // is dimmed. The title below is dimmed in both cases.
    Color3B c = (s == State::Disabled && !mDisabled) ? times(color, kDimmed) : color;
    const auto& f = frameFor(s);
    if (f && f->texture) r.drawTexture(*f->texture, f->rect, size, w, {c.r, c.g, c.b, opacity});
    if (!mTitle) return;
    // Set on each draw, so the title stays centred after the button is resized. It is drawn with w
    // and so grows with the picture.
    mTitle->setPosition(size.width / 2, size.height / 2);
    mTitle->visit(r, w, opacity, s == State::Disabled ? times(color, kDimmed) : color);
}

}  // namespace eng
