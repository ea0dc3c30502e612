/*
 * Runs a one-line input box that holds committed text and, apart from it, the input method's
 * unfinished composition. At most one box has focus at a time, held in a file-level pointer; the
 * static platform entry points look it up there and return at once when it is null. Typed or
 * replaced text is cleaned, cut to the maximum length, and then goes through one setter that moves
 * the caret, redraws the label and tells the delegate. Gaining focus starts the platform's input
 * and a listener for taps elsewhere, and each way of losing it undoes both. Drawing layers
 * background, selection, letters and caret, the last three clipped to the box.
 */
#include "engine/ui_text_field.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/director.hpp"
#include "engine/label.hpp"
#include "engine/renderer.hpp"
#include "engine/font.hpp"
#include "engine/text_input.hpp"
#include "engine/typed_text.hpp"

namespace eng {

namespace {
// Not owning: detachWithIME, onExit and the destructor each clear it when it points to their box,
// so it never outlives the object.
TextField* gFocused = nullptr;
std::vector<TextField*> gBoxes;  // every box alive, for the places the page is told

constexpr float kPadding = 10;
constexpr float kCaretWidth = 2;
constexpr int kOutsidePriority = -1000;  // before every screen listener, so a tap elsewhere ends editing
constexpr Color3B kCompositionColor{150, 150, 150};
constexpr Color3B kSelectionColor{179, 215, 255};  // behind the letters of a selected text

// The byte length of a code point from its first byte (the box's text is always valid UTF-8): the
// label colours its letters by code point.
size_t charLength(unsigned char lead) {
    // ASCII is below 0x80; a continuation byte (0x80 to 0xBF) would also count as one, so a walk
    // always advances.
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

size_t nextChar(const std::string& s, size_t at) { return std::min(s.size(), at + charLength(uint8_t(s[at]))); }

// Counts code points, the unit of the selection and of the label's letters. An emoji with a skin
// tone is two here, though the maximum length is measured by firstCharacters instead.
size_t countChars(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i = nextChar(s, i)) ++n;
    return n;
}

// The first `limit` characters of s (all of it when limit <= 0).
std::string firstChars(const std::string& s, int limit) {
    return limit <= 0 ? s : firstCharacters(s, size_t(limit));
}

// The byte where character `chars` of s begins (s.size() past the end).
size_t byteOfChar(const std::string& s, size_t chars) {
    // For "aéb" and 2 characters, at goes 0, 1, 3, since é takes two bytes.
    size_t at = 0;
    for (; at < s.size() && chars > 0; --chars) at = nextChar(s, at);
    return at;
}

bool isBitmapFont(const std::string& font) {
    return font.size() > 4 && font.compare(font.size() - 4, 4, ".fnt") == 0;
}
}  // namespace

TextField::TextField() {
    setTouchEnabled(true);
    gBoxes.push_back(this);
}

TextField::~TextField() {
    // The constructor adds each box exactly once, so find always succeeds and erase gets a valid
    // iterator.
    gBoxes.erase(std::find(gBoxes.begin(), gBoxes.end(), this));
    if (gFocused == this) gFocused = nullptr;
    if (mOutsideListener && Director::exists()) Director::get().touches().remove(mOutsideListener);
}

std::shared_ptr<TextField> TextField::create(Size size, const std::string& background, TextureResType type) {
    auto f = std::make_shared<TextField>();
    f->setContentSize(size);
    if (!background.empty()) f->setBackground(background, type);
    // No label exists yet, so this call builds the first one through rebuildLabel.
    f->refreshLabel();
    return f;
}

// ---- setup

bool TextField::setBackground(const std::string& name, TextureResType type) {
    mBackground = type == TextureResType::Plist ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
    return mBackground->hasPicture();
}

void TextField::setFontName(const std::string& font) {
    mFontName = font;
    rebuildLabel();
}

void TextField::setFontSize(float size) {
    mFontSize = size;
    rebuildLabel();
}

void TextField::setTextColor(Color3B c) {
    mTextColor = c;
    refreshLabel();
}

void TextField::setPlaceholder(const std::string& text) {
    mPlaceholder = text;
    refreshLabel();
}

void TextField::setPlaceholderColor(Color3B c) {
    mPlaceholderColor = c;
    refreshLabel();
}

// Text already in the box is cut at once, without telling the delegate; 0 or less leaves it whole.
void TextField::setMaxLength(int characters) {
    mMaxLength = characters;
    mText = firstChars(mText, mMaxLength);
    refreshLabel();
}

// ---- text

// What is safe to keep, less the letters that would show only as the font's empty box.
std::string TextField::clean(const std::string& text) const {
    std::string kept = cleanTypedLine(text);
    // Without a label there is no font to ask about letters, so only the general cleaning applies.
    if (!mLabel) return kept;
    std::u32string codes = decodeUtf8(kept);
    std::erase_if(codes, [&](char32_t c) { return !mLabel->canDraw(c); });
    return encodeUtf8(codes);
}

// Writes mText directly instead of going through setEditingText, which keeps the delegate out of
// it and leaves the select-on-focus default in force.
void TextField::setText(const std::string& text) {
    mText = firstChars(clean(text), mMaxLength);
    mSelectStart = mSelectEnd = countChars(mText);
    refreshLabel();
}

std::string TextField::getDisplayedText() const {
    if (mText.empty() && mComposition.empty()) return mPlaceholder;
    return mText + mComposition;
}

// The common end of every player edit; callers pass text already cleaned and cut. Unchanged text
// returns early, so textChanged is sent only for a real difference. The delegate is called last,
// when text, caret and label already agree.
void TextField::setEditingText(const std::string& text) {
    if (text == mText) return;
    mText = text;
    mSelectStart = mSelectEnd = countChars(mText);  // typing leaves the caret at the end
    mSelectOnFocus = false;                         // the default is gone
    refreshLabel();
    if (mDelegate) mDelegate->textChanged(this, mText);
}

void TextField::setComposition(const std::string& composition) {
    mComposition = clean(composition);
    refreshLabel();
}

// Calls refreshLabel, which calls back here only while there is no label; returning when creation
// fails is what keeps the two from recursing forever.
void TextField::rebuildLabel() {
    bool bitmap = isBitmapFont(mFontName);
    mLabel = bitmap ? Label::createWithBMFont(mFontName, "") : Label::createWithSystemFont("", mFontSize);
    if (!mLabel) return;
    // A font size of 20 gives a bitmap font a scale of 0.4. Code that measures letters must apply
    // this scale, as draw does.
    if (bitmap) mLabel->setScale(mFontSize / 50);
    mLabel->setAnchorPoint({0, 0.5f});
    refreshLabel();
}

void TextField::refreshLabel() {
    if (!mLabel) return rebuildLabel();
    bool placeholder = mText.empty() && mComposition.empty();
    std::string shown = getDisplayedText();
    mLabel->setString(shown);
    Color3B base = placeholder ? mPlaceholderColor : mTextColor;
    mLabel->setColor(base);
    // Every letter gets its colour, so none is left over from an earlier composition.
    size_t committed = placeholder ? countChars(shown) : countChars(mText), all = countChars(shown);
    for (size_t i = 0; i < all; ++i) mLabel->setLetterColor(i, i < committed ? base : kCompositionColor);
}

// ---- focus and input

TextField* TextField::focused() { return gFocused; }

bool TextField::isEditing() const { return gFocused == this; }

void TextField::attachWithIME() {
    if (gFocused == this) return;
    // The other box must confirm while it still has focus, because detachWithIME does nothing for
    // a box that is not the focused one.
    if (gFocused) gFocused->confirm();
    gFocused = this;
    mTextBefore = mText;
    fetchTypingFaces(mLabel && mLabel->isBold());  // the letters a player may type, if not there yet
    // The selection is settled before startPlatformInput, which passes on whether anything is
    // selected.
    mSelectEnd = countChars(mText);
    mSelectStart = mSelectOnFocus ? 0 : mSelectEnd;
    startPlatformInput();
    watchTapsOutside();
    refreshLabel();
    if (mDelegate) mDelegate->editingDidBegin(this);
}

void TextField::detachWithIME() {
    if (gFocused != this) return;
    // Keeps the box alive to the end of the call, even if the delegate drops the last other
    // reference to it. Focus is cleared before the delegate hears of it, so isEditing() is already
    // false in editingDidEnd.
    auto keep = shared_from_this();
    gFocused = nullptr;
    mComposition.clear();
    if (mOutsideListener && Director::exists()) Director::get().touches().remove(mOutsideListener);
    mOutsideListener.reset();
    stopPlatformInput();
    refreshLabel();
    if (mDelegate) mDelegate->editingDidEnd(this);
}

void TextField::watchTapsOutside() {
    mOutsideListener = std::make_shared<TouchListener>();
    // Looks up the focused box when the tap comes rather than capturing one. A box no longer shown
    // on screen counts as tapped outside wherever the tap lands. Returning false leaves the touch
    // unclaimed.
    mOutsideListener->onBegan = [](const Touch& t) {
        TextField* f = gFocused;
        if (f && !(f->isShownOnScreen() && f->hitTest(t.location))) f->confirm();
        return false;
    };
    Director::get().touches().addWithFixedPriority(mOutsideListener, kOutsidePriority);
}

void TextField::insertText(const std::string& utf8) {
    // With "abcd" and a selection from 1 to 3, typing "x" gives "axd". The selection is in
    // characters, so both ends are turned into bytes before cutting.
    if (mSelectStart < mSelectEnd) {  // the selection is replaced
        size_t from = byteOfChar(mText, mSelectStart), to = byteOfChar(mText, mSelectEnd);
        return setEditingText(firstChars(mText.substr(0, from) + clean(utf8) + mText.substr(to), mMaxLength));
    }
    // What joins the last character (a skin tone, a voicing mark) still fits a full box.
    std::string text = firstChars(mText + clean(utf8), mMaxLength);
    // In a full box the cut gives back the old text, the size does not grow and nothing is
    // reported: with a limit of 3, "abc" plus "d" stays "abc".
    if (text.size() > mText.size()) setEditingText(text);
}

void TextField::deleteBackward() {
    if (mSelectStart < mSelectEnd) {
        size_t from = byteOfChar(mText, mSelectStart), to = byteOfChar(mText, mSelectEnd);
        return setEditingText(mText.substr(0, from) + mText.substr(to));
    }
    if (!mText.empty()) setEditingText(withoutLastCharacter(mText));
}

// The delegate may end editing itself inside editingReturn; detachWithIME then finds the focus
// gone and returns, so editingDidEnd is not sent twice.
void TextField::confirm() {
    auto keep = shared_from_this();
    if (mDelegate) mDelegate->editingReturn(this);
    detachWithIME();
}

void TextField::cancel() {
    auto keep = shared_from_this();
    // Putting the old text back reports textChanged, but editingReturn is never sent on this path.
    if (mText != mTextBefore) setEditingText(mTextBefore);
    detachWithIME();
}

void TextField::replaceText(const std::string& text) {
    // Must come first: when the text is unchanged setEditingText returns early, and only this call
    // takes the old composition off the label.
    setComposition("");
    setEditingText(firstChars(clean(text), mMaxLength));
}

// Takes the same path as a player, so the delegate hears editing began, the text change if there
// is one, return, then editing ended. A box that already has focus skips the first.
void TextField::typeAndReturn(const std::string& text) {
    attachWithIME();
    replaceText(text);
    confirm();
}

void TextField::onExit() {
    // Leaving the screen ends editing without a word to the delegate, which may be going too.
    if (gFocused == this) {
        gFocused = nullptr;
        mComposition.clear();
        if (mOutsideListener && Director::exists()) Director::get().touches().remove(mOutsideListener);
        mOutsideListener.reset();
        stopPlatformInput();
    }
    Widget::onExit();
}

// ---- platform events

// The box in window pixels (the input method's window goes just under it).
SDL_Rect TextField::windowBox(Renderer& r, const Rect& box) const {
    // Design y grows upward and SDL's logical y downward, so the box's top edge becomes design
    // height minus maxY. With a height of 640, a box from y 100 to 140 spans 500 to 540 before
    // scaling to the window.
    float design = r.designSize().height;
    int x0, y0, x1, y1;
    SDL_RenderLogicalToWindow(r.sdl(), box.minX(), design - box.maxY(), &x0, &y0);
    SDL_RenderLogicalToWindow(r.sdl(), box.maxX(), design - box.minY(), &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

void TextField::startPlatformInput() {
    // Without SDL's video system no platform input is started, yet focus and editing still work
    // through the static functions.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    Renderer* r = Director::exists() ? Director::get().renderer() : nullptr;
    startTextInput(r ? SDL_RenderGetWindow(r->sdl()) : nullptr, r ? windowBox(*r, getWorldBoundingBox()) : SDL_Rect{0, 0, 0, 0},
                   mText, {mLatin, mSelectStart < mSelectEnd});
}

void TextField::showPlaces() {
    Renderer* r = Director::exists() ? Director::get().renderer() : nullptr;
    if (!r) return;
    // What was last passed on, kept between calls so that a frame with the same boxes and keyboard
    // flags ends at the comparison below.
    static std::vector<SDL_Rect> told;
    static std::vector<bool> toldLatin;
    std::vector<SDL_Rect> places;
    std::vector<bool> latin;
    for (TextField* f : gBoxes) {
        if (!(f->isTouchEnabled() && f->isEnabled() && f->isShownOnScreen())) continue;
        places.push_back(f->windowBox(*r, f->getWorldTouchBox()));
        latin.push_back(f->mLatin);
    }
    auto same = [](const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
    if (std::equal(places.begin(), places.end(), told.begin(), told.end(), same) && latin == toldLatin) return;
    told = places;
    toldLatin = latin;
    showTextBoxes(SDL_RenderGetWindow(r->sdl()), places, latin);
}

void TextField::stopPlatformInput() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) stopTextInput();
}

void TextField::onTextInput(const char* utf8) {
    if (!gFocused || !utf8) return;
    // The committed text takes the place of the composition; if it stayed, the label would show it
    // in grey after the same letters in the text.
    gFocused->setComposition("");
    gFocused->insertText(utf8);
}

void TextField::onTextReplaced(const char* utf8) {
    if (gFocused && utf8) gFocused->replaceText(utf8);
}

void TextField::onSelection(size_t start, size_t end) {
    TextField* f = gFocused;
    if (!f) return;
    size_t length = countChars(f->mText);
    // Takes the ends in either order and keeps them inside the text: with 5 characters, start 7
    // and end 2 become 2 to 5.
    f->mSelectEnd = std::min(std::max(start, end), length);
    f->mSelectStart = std::min(std::min(start, end), f->mSelectEnd);
}

void TextField::onTextEditing(const char* composition, int /*cursor*/) {
    if (gFocused) gFocused->setComposition(composition ? composition : "");
}

bool TextField::onKey(Key k) {
    TextField* f = gFocused;
    if (!f) return false;
    switch (k) {
    case Key::Backspace:
        if (f->mComposition.empty()) f->deleteBackward();  // else the input method edits its composition
        break;
    case Key::Return: f->confirm(); break;
    case Key::Escape: f->cancel(); break;
    }
    // The key counts as used even when backspace was left to the input method.
    return true;
}

bool TextField::handleEvent(const SDL_Event& e) {
    if (!gFocused) return false;
    switch (e.type) {
    case SDL_TEXTINPUT: onTextInput(e.text.text); return true;
    case SDL_TEXTEDITING: onTextEditing(e.edit.text, e.edit.start); return true;
    case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE: return onKey(Key::Backspace);
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return onKey(Key::Return);
        case SDLK_ESCAPE: return onKey(Key::Escape);
        // Other keys are reported as unused, even while a box has focus.
        default: return false;
        }
    default: return false;
    }
}

// ---- drawing

void TextField::draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) {
    Size size = getContentSize();
    if (mBackground && mBackground->hasPicture()) {
        Size bs = mBackground->getContentSize();
        mBackground->setAnchorPoint({0, 0});
        mBackground->setPosition(0, 0);
        // The picture is stretched on each axis separately: a 100 by 20 picture in a 200 by 40 box
        // gets a scale of 2 on both.
        mBackground->setScale(size.width / bs.width, size.height / bs.height);
        mBackground->visit(r, world, opacity, color);
    }
    // Paired with popClip at the end; a return added in between would leave the clip in force for
    // whatever is drawn next.
    r.pushClip(world, size);
    // Where character i of the shown text begins; the end of it for one past the last.
    bool shown = mLabel && !(mText.empty() && mComposition.empty());
    // Letter positions are in the label's own units, so its scale is applied before adding the
    // padding. While the placeholder shows, every index gives the left padding, which puts the
    // caret before it.
    auto xOf = [&](size_t i) { return kPadding + (shown ? mLabel->getLetterX(i) * std::fabs(mLabel->getScaleX()) : 0); };
    float y = (size.height - mFontSize) / 2;
    bool composing = !mComposition.empty();
    // Filled before the label is visited so that the letters lie on top of it.
    if (isEditing() && mSelectStart < mSelectEnd && !composing) {
        float from = xOf(mSelectStart);
        r.fillRect({xOf(mSelectEnd) - from, mFontSize}, world * Affine{1, 0, 0, 1, from, y},
                   {kSelectionColor.r, kSelectionColor.g, kSelectionColor.b, opacity});
    }
    if (mLabel) {
        mLabel->setPosition(kPadding, size.height / 2);
        mLabel->visit(r, world, opacity, color);
    }
    // The exact opposite of the selection's condition, so an editing box shows either a selection
    // or a caret, never both.
    if (isEditing() && !(mSelectStart < mSelectEnd && !composing)) {
        // After a composition (shown after the text), else where the player put the caret.
        float at = xOf(composing ? countChars(mText) + countChars(mComposition) : mSelectEnd);
        Color3B c = mTextColor;
        r.fillRect({kCaretWidth, mFontSize}, world * Affine{1, 0, 0, 1, at, y}, {c.r, c.g, c.b, opacity});
    }
    r.popClip();
}

}  // namespace eng
