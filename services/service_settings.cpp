/*
 * Reads key=value text into a map and answers lookups from the environment first, then the map,
 * then the caller's fallback. load and fromFile both end in fromText, so the parsing rules live in
 * one place. The environment is read at lookup, not at load, so a variable changed later shows at
 * the next get.
 */
#include "services/service_settings.hpp"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Text of white space alone ends with b equal to e and comes back empty.
std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

}  // namespace

ServiceSettings ServiceSettings::load() { return fromFile(defaultPath()); }

ServiceSettings ServiceSettings::fromFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    if (in) text << in.rdbuf();  // no file: every setting unset
    return fromText(text.str());
}

ServiceSettings ServiceSettings::fromText(const std::string& text) {
    ServiceSettings s;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        size_t eq = line.find('=');
        // The first '=' splits the line, so "a=b=c" gives key "a" with value "b=c".
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        std::string key = trimmed(line.substr(0, eq));
        // A key given twice keeps its last value.
        if (!key.empty()) s.mValues[key] = trimmed(line.substr(eq + 1));
    }
    return s;
}

std::string ServiceSettings::defaultPath() {
    // A variable set to nothing counts as unset here, unlike in get.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/tmitter/services.conf";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/tmitter/services.conf";
    return ".tmitter/services.conf";
}

std::string ServiceSettings::environmentName(const std::string& key) {
    std::string name = "TMITTER_";
    for (char c : key) name += char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string ServiceSettings::get(const std::string& key, const std::string& fallback) const {
    if (const char* env = std::getenv(environmentName(key).c_str())) return trimmed(env);
    auto it = mValues.find(key);
    return it == mValues.end() ? fallback : it->second;
}

double ServiceSettings::getNumber(const std::string& key, double fallback) const {
    std::string text = get(key);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use: "15s" leaves end at the "s" and yields
    // the fallback, while "15" ends at the terminator and yields 15.
    return text.empty() || *end != '\0' ? fallback : v;
}

std::string ServiceSettings::officialAccountUrl() const {
    std::string url = get("official_account_url");
    return url.empty() ? kOfficialAccountUrl : url;
}
