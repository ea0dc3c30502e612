// The only addresses the game ever opens: http and https, with a host, and no spaces or control
// characters. Every host applies the same rule, so a story's link can never start another program.
#pragma once
#include <cctype>
#include <string>

namespace host {

inline bool isWebAddress(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    for (std::string scheme : {"http://", "https://"}) {
        if (url.size() < scheme.size()) continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(url[i])) == scheme[i];
        if (!same) continue;
        size_t hostEnd = url.find_first_of("/?#", scheme.size());
        return (hostEnd == std::string::npos ? url.size() : hostEnd) > scheme.size();
    }
    return false;
}

}  // namespace host
