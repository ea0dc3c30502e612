// The platform's text input for the box being typed into (engine/ui_text_field.hpp). On the
// desktop it is SDL's, with the input method's window placed under the box. In the browser it is
// an input element of the page laid over the box, so that a phone opens its own keyboard and
// input method; the element holds the box's whole text and hands it back whole
// (TextField::onTextReplaced), its composition apart (TextField::onTextEditing).
#pragma once
#include <string>
#include <vector>

struct SDL_Rect;
struct SDL_Window;

namespace eng {

// What the box asks of the keyboard: Latin letters only (an id: no input method of another
// script), and the text selected as editing begins, so that the first letter typed replaces it.
struct TextInputHints {
    bool latin = false;
    bool selectAll = false;
};

// `box` in the window's coordinates; `text` is what the box holds as editing begins.
void startTextInput(SDL_Window* window, const SDL_Rect& box, const std::string& text, TextInputHints hints);
void stopTextInput();
// The places (window coordinates) of the boxes now on the screen that a touch would open. A
// phone's browser opens its keyboard only for an element focused while it handles the touch
// itself, before the game has seen the touch: the page focuses its element there at once when
// the touch lands on one of these. Nothing to do on the desktop.
// latin[i]: box i asks for a Latin keyboard.
void showTextBoxes(SDL_Window* window, const std::vector<SDL_Rect>& boxes, const std::vector<bool>& latin);

}  // namespace eng
