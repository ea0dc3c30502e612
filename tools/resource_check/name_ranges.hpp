// The names the game builds at run time from a number, with the numbers it builds them with:
// "chara_%02d.png" for followers 1 to 7, "mobu_icon_%02d.png" for every mob of the story. A name
// built in the code that this table does not know is an error of the check, so that a new kind of
// name cannot slip by unchecked.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/value.hpp"

namespace rescheck {

class NameRanges {
public:
    // The names a format ("chara_%02d.png", or pieces "effect_\t.png") stands for; none when the
    // table has no row for it. Rows whose range is the length of a story array use the story.
    static std::optional<std::vector<std::string>> expand(const std::string& format, const eng::Value& story);

    // The sound numbers the game plays through numbers it works out (music by screen, the
    // effects of a reply by its heat).
    static std::vector<int> computedSounds();
};

}  // namespace rescheck
