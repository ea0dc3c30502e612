// Whether a text the game lays out in a box of fixed size stands inside it, measured with the
// game's own labels and faces: a story's choice on its button (frame/choice_box.hpp).
#pragma once
#include <optional>
#include <string>

namespace rescheck {

// Why the choice's words do not fit its button, or nothing when they do.
std::optional<std::string> choiceOverflow(const std::string& text);

// Why a button's one-line title, in the label face `font` at `size` points, does not stand on
// a picture `width` wide with a margin at each end, or nothing when it does.
std::optional<std::string> titleOverflow(const std::string& title, const std::string& font, float size, float width);

// The width of a PNG picture file, from its header; 0 when it is no PNG.
float pngWidth(const std::string& path);

}  // namespace rescheck
