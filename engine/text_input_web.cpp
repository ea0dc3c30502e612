#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "engine/text_input.hpp"
#include "engine/ui_text_field.hpp"

namespace {

// The page's keyboard (web/keyboard.js) lays its input element over the box: the box's place is
// given as parts of the canvas, which the page scales with its letterbox and pixel ratio.
EM_JS(void, tm_keyboard_open, (double left, double top, double width, double height, const char* text, int latin, int selectAll), {
    if (window.tmKeyboard) window.tmKeyboard.open(left, top, width, height, UTF8ToString(text), {latin: latin !== 0, selectAll: selectAll !== 0});
});

// Each box as five numbers: left, top, width, height in parts of the canvas, and 1 for a box
// that asks for a Latin keyboard.
EM_JS(void, tm_keyboard_boxes, (const double* parts, int count), {
    const boxes = [];
    for (let i = 0; i < count; ++i) {
        const at = (parts >> 3) + 5 * i;
        boxes.push({left: HEAPF64[at], top: HEAPF64[at + 1], width: HEAPF64[at + 2], height: HEAPF64[at + 3],
                    latin: HEAPF64[at + 4] !== 0});
    }
    if (window.tmKeyboard) window.tmKeyboard.boxes(boxes);
});

EM_JS(void, tm_keyboard_close, (), {
    if (window.tmKeyboard) window.tmKeyboard.close();
});

}  // namespace

namespace eng {

void startTextInput(SDL_Window* window, const SDL_Rect& box, const std::string& text, TextInputHints hints) {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) return;
    tm_keyboard_open(double(box.x) / w, double(box.y) / h, double(box.w) / w, double(box.h) / h, text.c_str(),
                     hints.latin ? 1 : 0, hints.selectAll ? 1 : 0);
}

void stopTextInput() { tm_keyboard_close(); }

void showTextBoxes(SDL_Window* window, const std::vector<SDL_Rect>& boxes, const std::vector<bool>& latin) {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0) return;
    std::vector<double> parts;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const SDL_Rect& b = boxes[i];
        parts.insert(parts.end(), {double(b.x) / w, double(b.y) / h, double(b.w) / w, double(b.h) / h, latin[i] ? 1.0 : 0.0});
    }
    tm_keyboard_boxes(parts.data(), int(boxes.size()));
}

}  // namespace eng

// The page's input element holds the whole text: the box takes it in place of its own, cleaned
// and cut, and the page shows what the box kept (empty when no box has focus any more).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tm_keyboard_text(const char* utf8) {
    eng::TextField::onTextReplaced(utf8);
    eng::TextField* f = eng::TextField::focused();
    return f ? f->getText().c_str() : "";
}

// The element's selection (a caret when start == end), in characters from the text's start.
extern "C" EMSCRIPTEN_KEEPALIVE void tm_keyboard_selection(int start, int end) {
    eng::TextField::onSelection(size_t(std::max(0, start)), size_t(std::max(0, end)));
}

extern "C" EMSCRIPTEN_KEEPALIVE void tm_keyboard_compose(const char* composition) {
    eng::TextField::onTextEditing(composition, 0);
}

// 0: the return key, or the element left (a tap elsewhere, the keyboard closed); 1: escape.
extern "C" EMSCRIPTEN_KEEPALIVE void tm_keyboard_key(int key) {
    eng::TextField::onKey(key == 1 ? eng::TextField::Key::Escape : eng::TextField::Key::Return);
}
