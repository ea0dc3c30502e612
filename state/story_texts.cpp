/*
 * Walks the texts of a story and collects warnings without changing it. The run method picks the
 * arrays and maps to visit and decides for each which placeholders count as filled in. Posts and
 * choices go through both the tag check and the placeholder check; page texts and dialogs go
 * through the placeholder check alone. Both checks report through one list, so warnings come out
 * in the order the keys are visited, not sorted by place.
 */
#include "state/story_texts.hpp"

#include <cctype>
#include <cstring>
#include <string>

#include "state/story_keys.hpp"

namespace state {

namespace {

using eng::Value;

// Counted from 1, unlike the array indexes in paths.
constexpr int kMailFollower = 6;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }
std::string at(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// The code point at `i` of a UTF-8 text, and how many bytes it takes.
char32_t codePointAt(const std::string& s, size_t i, size_t* length) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte alone gives the length; continuation bytes are not verified.
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text counts as one byte, which keeps the loop below
    // within the string and lets the caller advance.
    if (i + n > s.size()) n = 1;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. E3 80 82 starts as 3 and ends as 0x3002.
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    *length = n;
    return cp;
}

// Marks that end a sentence or a clause: an author who wrote one meant the tag to end before it.
bool isPunctuation(char32_t c) {
    // An underscore may be part of a tag, so it does not count as a mark.
    if (c < 0x80) return c != '_' && std::ispunct(int(c));
    // The gaps between the full-width ranges leave out full-width digits and letters, which may
    // belong to a tag.
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
           (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) || (c >= 0x2010 && c <= 0x2027);
}

class TextRules {
public:
    explicit TextRules(const Value& story) : mStory(story) {}
    std::vector<StoryFinding> run();

private:
    void warn(const char* code, const std::string& path, const std::string& what) {
        mFound.push_back({code, true, path, what});
    }
    // `member` names the text inside the map at `path` (`"tmeet"`), empty for an array's entry.
    void text(const std::string& s, const std::string& path, const std::string& member, bool takesName, bool takesId);
    void marksRunOn(const std::string& s, const std::string& path, const std::string& lead);
    void placeholders(const std::string& s, const std::string& path, const std::string& lead, bool takesName,
                      bool takesId);
    void posts(const Value& v, const std::string& path, bool takesPlaceholders);
    void textArray(const char* key, bool takesName);
    void accountIds(const char* key);

    // Held by reference: the story must outlive this object.
    const Value& mStory;
    std::vector<StoryFinding> mFound;
};

void TextRules::text(const std::string& s, const std::string& path, const std::string& member, bool takesName,
                     bool takesId) {
    std::string lead = member.empty() ? "" : member + ": ";
    marksRunOn(s, path, lead);
    placeholders(s, path, lead, takesName, takesId);
}

// A mention or a hashtag is drawn blue up to the next space or line break, once the player's name
// and id are in place ("@[ID]" is the player's own mention).
void TextRules::marksRunOn(const std::string& written, const std::string& path, const std::string& lead) {
    // Works on a copy with the placeholders filled by a plain word; otherwise the closing bracket
    // of "@[ID]" would count as punctuation. The warning therefore quotes "@you".
    std::string s = written;
    for (const char* p : {"[NAME]", "[ID]"})
        for (size_t at = s.find(p); at != std::string::npos; at = s.find(p, at)) s.replace(at, std::strlen(p), "you");
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '#' && s[i] != '@') continue;
        size_t end = i + 1;
        size_t n = 0;
        // A mark with nothing attached to it is no tag.
        if (end >= s.size() || s[end] == ' ' || s[end] == '\n' || s[end] == ')') continue;
        size_t runOn = std::string::npos;
        while (end < s.size() && s[end] != ' ' && s[end] != '\n') {
            char32_t c = codePointAt(s, end, &n);
            // Remembers the first punctuation after at least one tag character. In "#abc,def ghi"
            // runOn is 4 and end stops at 8, so the warning quotes "#abc,def" and ",def".
            if (runOn == std::string::npos && end > i + 1 && isPunctuation(c)) runOn = end;
            end += n;
        }
        if (runOn != std::string::npos) {
            const char* kind = s[i] == '#' ? "hashtag" : "mention";
            warn(code::kTagNotEnded, path, lead + "the " + std::string(kind) + " \"" + s.substr(i, end - i) +
                                               "\" is drawn blue up to the next space: end it with a space before \"" +
                                               s.substr(runOn, end - runOn) + "\"");
        }
        // The character at end is a space, a line break or past the text, so the loop's own
        // increment skips nothing of interest. A second mark inside the run gets no warning of its
        // own.
        i = end;
    }
}

void TextRules::placeholders(const std::string& s, const std::string& path, const std::string& lead,
                             bool takesName, bool takesId) {
    // The search resumes just after the opening bracket, not after the closing one, so "[[ID]"
    // still has its inner placeholder examined.
    for (size_t open = s.find('['); open != std::string::npos; open = s.find('[', open + 1)) {
        size_t close = s.find(']', open);
        if (close == std::string::npos) return;
        std::string word = s.substr(open + 1, close - open - 1);
        // nearestKey allows at most two edits, so a word of more than six letters can't come near
        // the four of "NAME".
        if (word.empty() || word.size() > 6) continue;
        bool letters = true;
        for (char c : word) letters = letters && std::isalpha(static_cast<unsigned char>(c));
        if (!letters) continue;
        // Compared in capitals, so "[name]" is at distance 0 from "NAME" and is still reported:
        // the exact spelling was handled above.
        std::string upper = word;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (word == "NAME" || word == "ID") {
            bool replaced = word == "NAME" ? takesName : takesId;
            if (!replaced)
                warn(code::kPlaceholderInMail, path, lead + "[" + word + "] is shown as written here: the game fills it in only in posts, answers and choices (and [NAME] in choice labels and end dialogs), never in follower 6's mail");
            continue;
        }
        std::string near = nearestKey(upper, {"NAME", "ID"});
        // Bracketed words far from both placeholders are ordinary text: "[OK]" is two edits from
        // "ID", where a two-letter word is allowed one.
        if (near.empty() && upper != "NAME" && upper != "ID") continue;
        if (near.empty()) near = upper;
        warn(code::kPlaceholder, path, lead + "[" + word + "] is no placeholder and is shown as written; did you mean [" + near + "]?");
    }
}

// Every "tmeet" (and "choice") of the maps below `v`.
void TextRules::posts(const Value& v, const std::string& path, bool takesPlaceholders) {
    if (v.isArray()) {
        for (size_t i = 0; i < v.size(); ++i) posts(v[i], at(path, i), takesPlaceholders);
        return;
    }
    if (!v.isMap()) return;
    if (v["tmeet"].isString()) text(v["tmeet"].asString(), path, quoted("tmeet"), takesPlaceholders, takesPlaceholders);
    // A choice label can take the name but not the id, whatever the post beside it takes.
    if (v["choice"].isString()) text(v["choice"].asString(), path, quoted("choice"), takesPlaceholders, false);
}

// Tags are not checked in these arrays. The entry has no member name, so the lead is empty and the
// path alone locates it.
void TextRules::textArray(const char* key, bool takesName) {
    const Value& v = mStory[key];
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].isString()) placeholders(v[i].asString(), at(quoted(key), i), "", takesName, false);
}

void TextRules::accountIds(const char* key) {
    const Value& v = mStory[key];
    for (size_t i = 0; i < v.size(); ++i) {
        std::string id = v[i].asString();
        // The empty test comes first, so an empty id is passed over without a warning.
        if (!id.empty() && id[0] != '@')
            warn(code::kIdWithoutAt, at(quoted(key), i), quoted(id) + " is shown as written, without an \"@\": write \"@" + id + "\"");
    }
}

std::vector<StoryFinding> TextRules::run() {
    accountIds("id");
    accountIds("id_mob");
    for (const char* key : {"first_tmeet", "tmeet", "tmeet_mob", "end_tmeet", "end_tmeet_mob", "special_tmeet",
                            "detail_tmeet", "tmeet_ad"})
        posts(mStory[key], quoted(key), true);
    for (const char* key : {"branch_tmeet", "branch"}) {
        const Value& perFollower = mStory[key];
        // Index 5 is follower 6, whose posts and choices are checked with both placeholders
        // counted as unfilled.
        for (size_t f = 0; f < perFollower.size(); ++f)
            posts(perFollower[f], at(quoted(key), f), int(f) + 1 != kMailFollower);
    }
    // Takes the name but not the id, so "[ID]" here is reported as shown as written.
    textArray("normal_end", true);
    for (const char* key : {"profile", "home_profile", "news", "news_body", "hints", "fire_end", "true_end"}) textArray(key, false);
    for (const auto& [name, v] : mStory["dialog"].asMap())
        if (v.isString()) placeholders(v.asString(), quoted("dialog"), quoted(name) + ": ", false, false);
    // The empty path makes this a finding about the story as a whole.
    if (!mStory.has("true_end")) warn(code::kNoTrueEnd, "", "no \"true_end\": the true ending's pages show no words");
    return mFound;
}

}  // namespace

std::vector<StoryFinding> storyTextWarnings(const eng::Value& story) { return TextRules(story).run(); }

}  // namespace state
