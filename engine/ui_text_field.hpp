// A single-line text input box. A tap focuses it and starts the platform's text input
// (engine/text_input.hpp: the input method's window under the box, or the page's input element
// over it in the browser); the window's event loop forwards text, compositions and keys to the
// focused box through the static functions below. Every way in
// (typing, the input method, setText, scripts) takes its text through cleanTypedLine
// (engine/typed_text.hpp): no bad UTF-8, control characters, line breaks, bidi controls or
// zero-width characters reach the box, nor a letter that no installed face can draw. Lengths count characters as the player sees them, never bytes, and a character is
// never cut in half. While the input method composes, the composition shows in grey after the
// text; only committed text is the box's text.
//
// Sections: setup · text · focus and input · platform events
#pragma once
#include <memory>
#include <string>

#include "engine/sprite.hpp"
#include "engine/ui_widget.hpp"

union SDL_Event;
struct SDL_Rect;

namespace eng {

class Label;
class TextField;

// Told what the player does with a box. Return comes before editing ended when the player
// confirms: the return key, a tap anywhere else, another box taken (as a phone's keyboard reports
// the entry whenever it closes), so what the box shows is always what was entered. Escape puts
// back the text the box had and only reports editing ended.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual void editingDidBegin(TextField* /*field*/) {}
    virtual void editingDidEnd(TextField* /*field*/) {}
    virtual void textChanged(TextField* /*field*/, const std::string& /*text*/) {}
    virtual void editingReturn(TextField* /*field*/) {}
};

class TextField : public Widget {
public:
    enum class ReturnType { Default, Done, Send, Search, Go, Next };
    enum class Key { Backspace, Return, Escape };

    TextField();
    ~TextField() override;
    // A box of the given size; the background picture (optional) is stretched over it.
    static std::shared_ptr<TextField> create(Size size, const std::string& background = "",
                                             TextureResType type = TextureResType::Plist);

    // ---- setup
    bool setBackground(const std::string& name, TextureResType type = TextureResType::Plist);
    void setFontName(const std::string& font);  // ".fnt": bitmap font scaled by size / 50; else system font
    void setFontSize(float size);
    float getFontSize() const { return mFontSize; }
    void setTextColor(Color3B c);
    Color3B getTextColor() const { return mTextColor; }
    void setPlaceholder(const std::string& text);
    const std::string& getPlaceholder() const { return mPlaceholder; }
    void setPlaceholderColor(Color3B c);
    Color3B getPlaceholderColor() const { return mPlaceholderColor; }
    void setMaxLength(int characters);  // 0 or less: no limit
    int getMaxLength() const { return mMaxLength; }
    void setReturnType(ReturnType t) { mReturnType = t; }
    ReturnType getReturnType() const { return mReturnType; }
    // An id's box: the platform is asked for a Latin keyboard (no input method of another script).
    void setLatinKeyboard(bool latin) { mLatin = latin; }
    // A box holding a default the player will likely replace: the text is selected as editing
    // begins, and the first letter typed replaces it (backspace clears it); once the player has
    // changed the text, it is no longer selected.
    void setSelectedOnFocus(bool s) { mSelectOnFocus = s; }
    void setDelegate(TextFieldDelegate* d) { mDelegate = d; }  // not owned; usually the screen
    TextFieldDelegate* getDelegate() const { return mDelegate; }

    // ---- text
    void setText(const std::string& text);  // cut to the maximum length; tells the delegate nothing
    const std::string& getText() const { return mText; }
    const std::string& getComposition() const { return mComposition; }
    // What the label shows: the text and composition, or the placeholder when both are empty.
    std::string getDisplayedText() const;
    const std::shared_ptr<Label>& getLabel() const { return mLabel; }
    // The selection while editing, in characters from the start; start == end: the caret there.
    // Typing puts the caret at the end; the page's input element moves it anywhere.
    size_t getSelectionStart() const { return mSelectStart; }
    size_t getSelectionEnd() const { return mSelectEnd; }

    // ---- focus and input
    void attachWithIME();  // focuses the box (editing began); the box that had focus loses it
    void detachWithIME();  // editing ended
    bool isEditing() const;
    void insertText(const std::string& utf8);  // as typed: appends what fits in the maximum length
    void deleteBackward();                     // removes the last character (a whole emoji)
    void confirm();                            // the return key: return, then editing ended
    void cancel();                             // escape: the text from before, then editing ended
    // Scripted play: the box gets focus, takes the text (within the maximum length) in place of
    // its own and the entry is confirmed with return.
    void typeAndReturn(const std::string& text);

    // ---- platform events, forwarded to the focused box
    static TextField* focused();
    static void onTextInput(const char* utf8);
    static void onTextEditing(const char* composition, int cursor);
    // The platform's input holds the box's whole text (the page's input element in the browser,
    // which phone keyboards edit anywhere: autocorrect, a candidate, a moved caret): the box takes
    // it in place of its own, cleaned and cut to the maximum length, the composition ended.
    static void onTextReplaced(const char* utf8);
    static void onSelection(size_t start, size_t end);  // the platform's caret or selection moved
    static bool onKey(Key k);  // false when no box has focus
    // SDL_TEXTINPUT, SDL_TEXTEDITING and SDL_KEYDOWN (backspace, return, escape); true when used.
    static bool handleEvent(const SDL_Event& e);
    // Tells the platform where the boxes a touch would open now are (engine/text_input.hpp);
    // the page's loop calls it after each frame, and only a change is passed on.
    static void showPlaces();

    void draw(Renderer& r, const Affine& world, uint8_t opacity, Color3B color) override;
    bool drawsInsideBox() const override { return false; }
    void onExit() override;

protected:
    void onClicked() override { attachWithIME(); }

private:
    std::string clean(const std::string& text) const;
    void setEditingText(const std::string& text);
    void setComposition(const std::string& composition);
    void replaceText(const std::string& text);
    void refreshLabel();
    void rebuildLabel();
    SDL_Rect windowBox(Renderer& r, const Rect& box) const;  // a world box in window pixels
    void startPlatformInput();
    static void stopPlatformInput();
    void watchTapsOutside();

    std::string mText, mComposition, mPlaceholder;
    std::string mTextBefore;  // the text when editing began, for cancel()
    std::string mFontName;
    float mFontSize = 20;
    Color3B mTextColor = Color3B::white();
    Color3B mPlaceholderColor{166, 166, 166};
    int mMaxLength = 0;
    size_t mSelectStart = 0, mSelectEnd = 0;  // characters; both at the end but while selected or moved
    bool mLatin = false, mSelectOnFocus = false;
    ReturnType mReturnType = ReturnType::Default;
    TextFieldDelegate* mDelegate = nullptr;
    std::shared_ptr<Label> mLabel;
    SpritePtr mBackground;
    TouchListenerPtr mOutsideListener;
};
using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace eng
