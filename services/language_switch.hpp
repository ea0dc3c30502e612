// The player's language switched while the game runs, from my page. The save keeps the choice at
// once; the app says what else follows (the story of that language taken, the screen built again
// from it). The button names the other language in its own words, as every language's player
// can read it.
#pragma once
#include <functional>
#include <string>

#include "state/language.hpp"

class LanguageSwitch {
public:
    using Action = std::function<void(state::Language)>;
    static void setAction(Action action);  // nullptr: a switch only keeps the choice
    static void to(state::Language language);
    // The language the save keeps (the first edition until a start has written one).
    static state::Language current();
    // The other language, the one the button offers, and its name in itself: "English", "中文".
    static state::Language offered();
    static std::string nameOf(state::Language language);
};
