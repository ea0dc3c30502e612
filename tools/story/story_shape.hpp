// Whether two editions of a story (or of the game's texts table) have the same shape: the same
// keys, array lengths, numbers, flags and pictures, and as many "%s" in each text, so that a save
// made in one plays on in the other. Only the words may differ.
#pragma once
#include <string>
#include <vector>

#include "engine/value.hpp"

namespace story_tool {

struct ShapeDifference {
    std::string path;  // as the check writes it: "branch"[2][5]["fire_flag"]
    std::string a, b;  // what each side holds there: "2", "3 entries", "nothing", "a text"
};

// Every place where b's shape differs from a's (map members in key order).
std::vector<ShapeDifference> shapeDifferences(const eng::Value& a, const eng::Value& b);

}  // namespace story_tool
