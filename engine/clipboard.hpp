// The desktop's clipboard, for the one thing the game puts there: the text a player shares.
// Needs the window system the application started; without it nothing is copied.
#pragma once
#include <string>

namespace eng {
bool setClipboardText(const std::string& text);  // true when the text is on the clipboard
std::string getClipboardText();                   // the clipboard's text; empty when none
}  // namespace eng
