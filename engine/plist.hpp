// Reading XML property lists (dict, array, string, integer, real, true, false, date, data) into Values.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/value.hpp"

namespace eng {

struct PlistResult {
    Value value;        // Null when the text could not be read
    std::string error;  // empty on success: otherwise what went wrong and where
    size_t errorOffset = std::string::npos;  // the byte of the text the error is about, when known
    bool ok() const { return error.empty(); }
};

PlistResult parsePlist(const std::string& xml);
PlistResult readPlistFile(const std::string& path);

// A place in a text as editors count it: line and column from 1, the column in characters
// (UTF-8 code points), not bytes.
struct TextPlace {
    int line = 0;
    int column = 0;
};
TextPlace textPlaceAt(std::string_view text, size_t offset);

// The byte at which each element of a property list starts, by its way from the root element:
// "" for the root, then `"key"` for a member of the root map and `[2]` or `["key"]` after it
// (`"branch"[2][5]["tmeet"]`). A map member starts at its <key>, the line an author searches for.
// Empty when the text is no property list. Built apart from parsePlist, for the few readers
// that name places.
using PlistPlaces = std::unordered_map<std::string, size_t>;
PlistPlaces plistPlaces(const std::string& xml);

}  // namespace eng
