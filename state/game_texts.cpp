/*
 * Answers a text key from the table of the language in use, then from the reference table, and at
 * last with the key itself. A table file is read and checked in full before it replaces the one in
 * use, so a switch either happens completely or leaves the old language. The tables and the set of
 * reported keys are one global state guarded by gMutex, which the public functions take whenever
 * they touch it.
 */
#include "state/game_texts.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "engine/file_utils.hpp"
#include "engine/log.hpp"
#include "engine/plist.hpp"
#include "state/story_data.hpp"

namespace state {

namespace {

using Table = std::map<std::string, std::string>;

std::optional<Table> parseTable(const std::string& xml, std::string* why) {
    eng::PlistResult parsed = eng::parsePlist(xml);
    if (!parsed.ok()) {
        *why = parsed.error;
        return std::nullopt;
    }
    if (!parsed.value.isMap()) {
        *why = "not a map of texts";
        return std::nullopt;
    }
    Table table;
    for (const auto& [key, value] : parsed.value.asMap()) {
        // One value that is not a text rejects the whole table, and the reason names its key.
        if (!value.isString()) {
            *why = "\"" + key + "\" is not a text";
            return std::nullopt;
        }
        table[key] = value.asString();
    }
    return table;
}

std::optional<Table> readTable(const std::string& language) {
    std::string file = gameTextsFile(language);
    std::optional<std::string> text = eng::FileUtils::get().readText(file);
    if (!text) {
        eng::log("game texts: %s not found", file.c_str());
        return std::nullopt;
    }
    std::string why;
    std::optional<Table> table = parseTable(*text, &why);
    if (!table) eng::log("game texts: %s: %s", file.c_str(), why.c_str());
    return table;
}

struct Texts {
    std::string language;
    std::optional<Table> chosen;     // the language in use, when it is not the reference
    std::optional<Table> reference;  // read on first need
    std::set<std::string> reported;  // keys already logged as missing
};

std::mutex gMutex;
Texts gTexts{kReferenceLanguage, std::nullopt, std::nullopt, {}};

// The caller must hold gMutex. A table that can't be read is kept as an empty one, so the file is
// tried and logged once, not at each lookup, until useGameTexts resets it.
const Table& reference() {
    if (!gTexts.reference) gTexts.reference = readTable(kReferenceLanguage).value_or(Table{});
    return *gTexts.reference;
}

}  // namespace

std::string gameTextsFile(const std::string& language) { return "texts/" + language + ".plist"; }

bool useGameTexts(const std::string& language) {
    std::lock_guard<std::mutex> lock(gMutex);
    gTexts.reference.reset();  // read afresh: a test or a reload may have put another file there
    // The reference language leaves `chosen` empty and succeeds without reading its file, which is
    // loaded at the first lookup.
    if (language == kReferenceLanguage) {
        gTexts.language = language;
        gTexts.chosen.reset();
        return true;
    }
    std::optional<Table> table = readTable(language);
    if (!table) return false;
    gTexts.language = language;
    gTexts.chosen = std::move(table);
    return true;
}

const std::string& gameTextsLanguage() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gTexts.language;
}

std::string gameText(const std::string& key) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gTexts.chosen) {
        auto it = gTexts.chosen->find(key);
        if (it != gTexts.chosen->end()) return it->second;
    }
    const Table& ref = reference();
    auto it = ref.find(key);
    if (it != ref.end()) return it->second;
    // insert reports true only the first time. The set outlives a change of language, so a key is
    // logged once per run.
    if (gTexts.reported.insert(key).second) eng::log("game texts: no text \"%s\"", key.c_str());
    return key;
}

std::string gameTextFormat(const std::string& key, const std::string& arg) {
    return formatStoryText(gameText(key), arg);
}

std::vector<std::string> gameTextKeys() {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<std::string> keys;
    // Table is a std::map, so the keys come out sorted.
    for (const auto& entry : reference()) keys.push_back(entry.first);
    return keys;
}

std::string gameTextsProblem(const std::string& xml) {
    std::string why;
    return parseTable(xml, &why) ? "" : why;
}

}  // namespace state
