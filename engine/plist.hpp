// Reading XML property lists (dict, array, string, integer, real, true, false, date, data) into Values.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/value.hpp"

namespace eng {

struct PlistResult {
    Value value;        // Null when the text could not be read
    std::string error;  // empty on success: otherwise what went wrong and where
    size_t errorOffset = std::string::npos;  // the byte of the text the error is about, when known
    std::string errorPath;                   // the element it is in, as plistPlaces names it; empty: the top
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

// Every <key> of every map as written, in the order of the text, a key written twice included
// (a map keeps only one of them): the map's way from the root, as plistPlaces names it, the key,
// and the byte its <key> starts at. Empty when the text is no property list.
struct PlistKey {
    std::string map;
    std::string key;
    size_t offset = 0;
};
std::vector<PlistKey> plistKeys(const std::string& xml);

}  // namespace eng
