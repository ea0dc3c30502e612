// The game's editions: Traditional Chinese, the one it was written in, and English. The edition
// picks the story file; the player's choice is kept in the save, so that a save plays on in the
// language it was played in whatever the device says later.
#pragma once
#include <optional>
#include <string>

#include "engine/store.hpp"

namespace state {

enum class Language { ZhHant, En };
inline constexpr Language kFirstLanguage = Language::ZhHant;

// "zh-Hant", "en": as --lang takes them and the save keeps them.
std::string languageCode(Language language);
std::optional<Language> languageOfCode(const std::string& code);

// The edition for the device's locale, as the desktop names it ("en_GB.UTF-8", "zh_TW.UTF-8",
// "zh_Hant_HK") or as a language tag ("zh-TW"): Traditional Chinese for zh-Hant, zh-TW, zh-HK and
// zh-MO, English for every other (a language we do not have, "C", nothing).
Language languageOfLocale(const std::string& locale);

// The name a player goes by until they give one, in any edition.
bool isDefaultUserName(const std::string& name);

// The story file of an edition, as the game's files name it.
std::string storyFileOf(Language language);

// The language a start plays in, written to the save so that it stays: the one asked for (--lang),
// else the one the save keeps, else Traditional Chinese for a save begun before there was a choice
// (one past the opening), else the device's; with no device (headless) the first edition. A player
// who never gave a name goes by the default name of that language.
Language startLanguage(eng::Store& store, std::optional<Language> asked, std::optional<Language> device);

}  // namespace state
