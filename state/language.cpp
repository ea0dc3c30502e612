#include "state/language.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "state/keys.hpp"

namespace state {

namespace {

// "zh_Hant_HK.UTF-8@x" as its lower-case parts: zh, hant, hk.
std::vector<std::string> localeParts(std::string locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::transform(locale.begin(), locale.end(), locale.begin(), [](unsigned char c) {
        return c == '_' ? '-' : char(std::tolower(c));
    });
    std::vector<std::string> parts;
    std::istringstream in(locale);
    for (std::string part; std::getline(in, part, '-');) parts.push_back(part);
    return parts;
}

// The player's name until they give one: the flame of the icon they start with, in each language.
std::string defaultUserName(Language language) { return language == Language::En ? "Blaze" : keys::userName.def; }

// A player still going by the other edition's default name goes by this one's.
void nameInLanguage(eng::Store& store, Language language) {
    Language other = language == Language::En ? Language::ZhHant : Language::En;
    if (get(store, keys::userName) == defaultUserName(other)) set(store, keys::userName, defaultUserName(language));
}

}  // namespace

std::string languageCode(Language language) { return language == Language::En ? "en" : "zh-Hant"; }

std::optional<Language> languageOfCode(const std::string& code) {
    if (code == "en") return Language::En;
    if (code == "zh-Hant") return Language::ZhHant;
    return std::nullopt;
}

Language languageOfLocale(const std::string& locale) {
    std::vector<std::string> parts = localeParts(locale);
    if (parts.empty() || parts[0] != "zh") return Language::En;
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i] == "hant" || parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") return Language::ZhHant;
    return Language::En;  // Simplified Chinese, or no script at all: we have no edition of it
}

bool isDefaultUserName(const std::string& name) {
    return name == defaultUserName(Language::ZhHant) || name == defaultUserName(Language::En);
}

std::string storyFileOf(Language language) {
    return language == Language::En ? "en/settings.plist" : "settings.plist";
}

Language startLanguage(eng::Store& store, std::optional<Language> asked, std::optional<Language> device) {
    std::optional<Language> language = asked;
    if (!language) language = languageOfCode(get(store, keys::language));
    if (!language && get(store, keys::showOpening)) language = Language::ZhHant;
    if (!language) language = device.value_or(kFirstLanguage);
    if (get(store, keys::language) != languageCode(*language)) {
        set(store, keys::language, languageCode(*language));
        nameInLanguage(store, *language);
        store.flush();
    }
    return *language;
}

}  // namespace state
