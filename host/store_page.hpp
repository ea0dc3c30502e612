// The game's page in the platform's app store, for the review links.
#pragma once
#include <cctype>
#include <string>

namespace host {

// The store's web page of the package; every byte that is not a letter, digit, '.', '_' or '-'
// goes as %XX, so a package name stays one query value.
inline std::string storePageUrl(const std::string& packageName) {
    static const char* const hex = "0123456789ABCDEF";
    std::string url = "https://play.google.com/store/apps/details?id=";
    for (unsigned char c : packageName) {
        if (std::isalnum(c) || c == '.' || c == '_' || c == '-') {
            url += char(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

}  // namespace host
