// The game's own words (buttons, menus, dialogs, header and footer, notices, credits): one table
// per language, "texts/<language>.plist", a flat map of dotted keys to texts. The story's words
// come from the story file; everything else the player reads comes from here.
#pragma once
#include <string>
#include <vector>

namespace state {

inline constexpr const char* kReferenceLanguage = "zh-Hant";  // the table every other one follows

// The table file of a language: "texts/zh-Hant.plist".
std::string gameTextsFile(const std::string& language);
// Makes `language` the one gameText answers in; false, with the language before kept, when its
// table is missing or is no flat map of texts.
bool useGameTexts(const std::string& language);
const std::string& gameTextsLanguage();

// The text of `key` in the language in use; one that language lacks comes from the reference
// table, and one no table has is shown as the key itself (logged once), so a missing word shows.
std::string gameText(const std::string& key);
// A text with one "%s", filled with `arg` ("%%" gives "%").
std::string gameTextFormat(const std::string& key, const std::string& arg);
// Every key of the reference table, sorted.
std::vector<std::string> gameTextKeys();

// Why a table's text is not a table: empty when it is a flat map of texts.
std::string gameTextsProblem(const std::string& xml);

}  // namespace state
