// Sections: literals · names.
#include "tools/resource_check/source_scanner.hpp"

#include <algorithm>
#include <regex>

namespace rescheck {

namespace {

constexpr const char* kExtensions[] = {".png", ".jpg", ".jpeg", ".csb", ".plist", ".fnt", ".wav", ".ogg", ".mp3"};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isExtension(const std::string& s) {
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* e) { return s == e; });
}

// ---- literals

// Moves i past a literal starting at s[i] ('"'), appending its text; escapes are kept as written.
void readLiteral(const std::string& s, size_t& i, std::string& text, int& line) {
    for (++i; i < s.size() && s[i] != '"'; ++i) {
        // A backslash is copied together with the character after it, so an escaped quote does not
        // end the literal.
        if (s[i] == '\\' && i + 1 < s.size()) text += s[i++];
        if (s[i] == '\n') ++line;
        text += s[i];
    }
    // Steps over the closing quote. After an unclosed literal i is past s.size(), so callers must
    // test it with < and not with !=.
    ++i;
}

// Expects s[i] to be a slash with another character after it. A line comment stops before its line
// break, which is left for the caller; the breaks inside a block comment are counted here.
void skipComment(const std::string& s, size_t& i, int& line) {
    bool block = s[i + 1] == '*';
    size_t end = block ? s.find("*/", i + 2) : s.find('\n', i);
    if (end == std::string::npos) end = s.size();
    line += int(std::count(s.begin() + long(i), s.begin() + long(std::min(end, s.size())), '\n'));
    i = block ? end + 2 : end;
}

// Needed so that a double quote written as '"' does not open a string. A backslash skips the
// character after it, so an escaped single quote does not end the literal early.
void skipCharLiteral(const std::string& s, size_t& i) {
    for (++i; i < s.size() && s[i] != '\''; ++i)
        if (s[i] == '\\') ++i;
    ++i;
}

// The source with its comments blanked out, line breaks kept, so that a search of the code finds
// neither what a comment talks about nor the wrong line.
std::string withoutComments(const std::string& s) {
    // Blanking keeps the length, so a position in the result is the same position in s. Strings
    // are stepped over whole, so a // inside one is not taken for a comment.
    std::string out = s;
    int line = 0;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '"') {
            std::string text;
            readLiteral(s, i, text, line);
        } else if (s[i] == '\'') {
            skipCharLiteral(s, i);
        } else if (s[i] == '/' && i + 1 < s.size() && (s[i + 1] == '/' || s[i + 1] == '*')) {
            size_t from = i;
            skipComment(s, i, line);
            for (size_t k = from; k < std::min(i, s.size()); ++k)
                if (out[k] != '\n') out[k] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace

// Walks the source once, skipping comments and character literals because a quote inside them must
// not start a string. The line of a literal is that of its opening quote, stored before
// readLiteral moves line on.
std::vector<Literal> SourceScanner::literals(const std::string& s) {
    std::vector<Literal> out;
    int line = 1;
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && i + 1 < s.size() && (s[i + 1] == '/' || s[i + 1] == '*')) {
            skipComment(s, i, line);
        } else if (c == '\'') {
            skipCharLiteral(s, i);
        } else if (c == '"') {
            Literal l{{}, line};
            readLiteral(s, i, l.text, line);
            out.push_back(l);
        } else {
            ++i;
        }
    }
    return out;
}

// ---- names

bool SourceScanner::isResourceName(const std::string& text) {
    // A bare extension is refused because names joins it to the literal before it. Blanks and
    // backslashes rule out sentences and escapes.
    if (text.empty() || text.find_first_of(" \t\\") != std::string::npos || isExtension(text)) return false;
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* e) { return endsWith(text, e); });
}

// Node names looked up as written: requireNode(root, "bg/spriteDialog") and requireButton, each step
// of the path a name some layout must have.
void SourceScanner::addNodeNames(const std::string& text, std::vector<SourceName>& out) {
    // Must be a named string that outlives the loop, because the regex iterator refers to its
    // characters.
    const std::string source = withoutComments(text);
    // The first argument may hold one pair of brackets, as in requireNode(page(), "bg/title"). The
    // second must start with a literal, whose text is the captured group.
    static const std::regex lookup(R"re(require(?:Node|Button)\(\s*[^,;()]*(?:\([^()]*\))?\s*,\s*"([^"]*)")re");
    int line = 1;
    size_t from = 0;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), lookup); it != std::sregex_iterator(); ++it) {
        size_t at = size_t(it->position());
        // Adds just the breaks since the previous match, which avoids counting from the top each
        // time.
        line += int(std::count(source.begin() + long(from), source.begin() + long(at), '\n'));
        from = at;
        std::string path = (*it)[1].str();
        // For "bg/title" b goes 0, 3, 9 and gives the steps bg and title; 9 is past the size of 8
        // and ends the loop. Empty steps, "." and steps with a % are left out.
        for (size_t b = 0; b <= path.size();) {
            size_t e = std::min(path.find('/', b), path.size());
            std::string step = path.substr(b, e - b);
            if (!step.empty() && step != "." && step.find('%') == std::string::npos)
                out.push_back({SourceName::Form::Node, step, line});
            b = e + 1;
        }
    }
}

// Works in three passes, over the literals, the played sounds and the node lookups, so the result
// is grouped that way and not ordered by line.
std::vector<SourceName> SourceScanner::names(const std::string& source) {
    std::vector<SourceName> out;
    auto lits = literals(source);
    for (size_t i = 0; i < lits.size(); ++i) {
        const auto& l = lits[i];
        if (isResourceName(l.text))
            out.push_back({l.text.find('%') != std::string::npos ? SourceName::Form::Format : SourceName::Form::Plain, l.text, l.line});
        // A prefix and an extension on one line, a number between them: twoDigitName("effect_", n, ".png").
        if (i + 1 < lits.size() && isExtension(lits[i + 1].text) && lits[i + 1].line == l.line && !l.text.empty() &&
            l.text.find_first_of(" %") == std::string::npos)
            out.push_back({SourceName::Form::Pieces, l.text + "\t" + lits[i + 1].text, l.line});
    }
    // Sound numbers played as written: Sounds::playSE(20).
    static const std::regex played(R"(playSE\(\s*(\d+)\s*\))");
    int line = 1;
    size_t from = 0;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), played); it != std::sregex_iterator(); ++it) {
        size_t at = size_t(it->position());
        line += int(std::count(source.begin() + long(from), source.begin() + long(at), '\n'));
        from = at;
        out.push_back({SourceName::Form::Sound, (*it)[1].str(), line});
    }
    addNodeNames(source, out);
    return out;
}

}  // namespace rescheck
