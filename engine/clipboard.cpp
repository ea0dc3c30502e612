/*
 * Passes text to and from the system clipboard through SDL, and gives false or an empty string
 * when SDL's video subsystem is not running.
 */
#include "engine/clipboard.hpp"

#include <SDL.h>

#include "engine/log.hpp"

namespace eng {

bool setClipboardText(const std::string& text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        log("no window system: nothing copied to the clipboard");
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        log("the clipboard refused the text: %s", SDL_GetError());
        return false;
    }
    return true;
}

std::string getClipboardText() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return {};
    char* text = SDL_GetClipboardText();  // never null; an empty text when there is none
    // Copied because the caller of SDL_GetClipboardText owns the buffer and must release it with
    // SDL_free.
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

}  // namespace eng
