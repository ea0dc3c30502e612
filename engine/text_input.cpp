/*
 * Passes text entry straight to SDL, which holds all the state; the text and hints go unused.
 */
#include "engine/text_input.hpp"

#include <SDL.h>

namespace eng {

void startTextInput(SDL_Window* window, const SDL_Rect& box, const std::string& /*text*/, TextInputHints /*hints*/) {
    SDL_StartTextInput();
    // Without a window, typing still starts; only the input method's placement is skipped.
    if (window) SDL_SetTextInputRect(&box);
}

void stopTextInput() { SDL_StopTextInput(); }

void showTextBoxes(SDL_Window* /*window*/, const std::vector<SDL_Rect>& /*boxes*/, const std::vector<bool>& /*latin*/) {}

}  // namespace eng
