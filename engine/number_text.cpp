/*
 * Converts floating-point numbers to and from text, with charconv where the library supports it
 * and with strtod and snprintf elsewhere.
 */
#include "engine/number_text.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace eng {

#if defined(__cpp_lib_to_chars)

bool readDouble(std::string_view s, double& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Parsing stops at the first unusable character, so "1.5x" fails only by the end check.
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

std::string shortestText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

#else

namespace {
// What from_chars refuses and strtod takes: leading spaces, a plus sign, hexadecimal.
bool strtodWouldStretch(std::string_view s) {
    // Steps over a minus so that "-0x10" is caught like "0x10".
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (i >= s.size()) return true;
    char c = s[i];
    if (c == '+' || c == ' ' || (c >= '\t' && c <= '\r')) return true;
    return c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X');
}
}  // namespace

bool readDouble(std::string_view s, double& out) {
    if (strtodWouldStretch(s)) return false;
    std::string text(s);  // strtod needs the end marked
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (errno == ERANGE || end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

std::string shortestText(float v) {
    char buf[32];
    // Nine digits are enough for any finite float to read back exactly; 0.1f already stops at one.
    // NaN equals nothing, so it runs through all nine and still gives text.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

#endif

}  // namespace eng
