// Reading XML property lists (dict, array, string, integer, real, true, false, date, data) into Values.
#pragma once
#include <string>

#include "engine/value.hpp"

namespace eng {

struct PlistResult {
    Value value;        // Null when the text could not be read
    std::string error;  // empty on success: otherwise what went wrong and where
    bool ok() const { return error.empty(); }
};

PlistResult parsePlist(const std::string& xml);
PlistResult readPlistFile(const std::string& path);

}  // namespace eng
