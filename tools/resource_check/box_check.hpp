// Whether a text the game lays out in a box of fixed size stands inside it, measured with the
// game's own labels and faces: a story's choice on its button (frame/choice_box.hpp).
#pragma once
#include <optional>
#include <string>

namespace rescheck {

// Why the choice's words do not fit its button, or nothing when they do.
std::optional<std::string> choiceOverflow(const std::string& text);

}  // namespace rescheck
