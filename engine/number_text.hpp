// Floating-point numbers to and from text, the same on every build: the C++ library of the web
// build has no floating-point std::from_chars or std::to_chars.
#pragma once
#include <string>
#include <string_view>

namespace eng {

// The whole of `s` as a decimal number ("1.5", "-2e3", "inf"); false when any of it is not.
bool readDouble(std::string_view s, double& out);

// The shortest text that reads back as exactly `v`.
std::string shortestText(float v);

}  // namespace eng
