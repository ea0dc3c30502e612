/*
 * Scans the text once, left to right, with a stack of the elements open at that point, and stops
 * at the first mistake. Entities are checked, comments and the like are skipped, and tags push or
 * pop the stack. The stack also keeps the last key of a dict and the element count of an array,
 * from which pathOf spells the way to the mistake.
 */
#include "engine/xml_mistake.hpp"

#include <cctype>
#include <vector>

#include "engine/plist.hpp"

namespace eng {

namespace {

struct Open {
    std::string name;
    size_t offset;
    std::string key;    // a dict's: the last <key> read
    size_t index = 0;   // an array's: the elements opened in it so far
    std::string text;   // a <key>'s words
};

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string lineOf(const std::string& xml, size_t offset) { return std::to_string(textPlaceAt(xml, offset).line); }

// The way from the root to the innermost open element: each container around it adds the step
// that leads into the next (a dict its last key, an array its last element).
std::string pathOf(const std::vector<Open>& stack) {
    std::string path;
    // The innermost element is left out, as it adds no step. With a dict (key branch), an array (3
    // opened), an array (6 opened) and a dict (key tmeet) around a string, this gives
    // "branch"[2][5]["tmeet"]. Other names, such as plist, add nothing.
    for (size_t i = 0; i + 1 < stack.size(); ++i) {
        const Open& o = stack[i];
        if (o.name == "dict") path += path.empty() ? "\"" + o.key + "\"" : "[\"" + o.key + "\"]";
        else if (o.name == "array") path += "[" + std::to_string(o.index == 0 ? 0 : o.index - 1) + "]";
    }
    return path;
}

}  // namespace

std::optional<XmlMistake> findXmlMistake(const std::string& xml) {
    std::vector<Open> stack;
    auto mistake = [&](const std::string& what, size_t offset) {
        return XmlMistake{what, offset, pathOf(stack)};
    };
    size_t i = 0;
    while (i < xml.size()) {
        char c = xml[i];
        if (c == '&') {
            size_t semi = xml.find(';', i);
            // One to nine characters may stand between the "&" and the ";": for the entity named
            // amp, semi - i is 4, while "&;" fails the last test.
            bool entity = semi != std::string::npos && semi - i <= 10 && semi > i + 1;
            for (size_t k = i + 1; entity && k < semi; ++k) entity = isNameChar(xml[k]) || xml[k] == '#';
            if (!entity) return mistake("an \"&\" that starts no entity: write a plain \"&\" as \"&amp;\"", i);
            i = semi + 1;
            continue;
        }
        if (c != '<') {
            if (!stack.empty() && stack.back().name == "key") stack.back().text += c;
            ++i;
            continue;
        }
        auto skipTo = [&](const char* end) {
            size_t e = xml.find(end, i);
            return e == std::string::npos ? xml.size() : e + std::char_traits<char>::length(end);
        };
        // Comments and CDATA begin with "<!" too, so they go before the general case, which would
        // stop at the first ">" inside them. One that never ends skips to the end of the text,
        // with no mistake of its own.
        if (xml.compare(i, 4, "<!--") == 0) { i = skipTo("-->"); continue; }
        if (xml.compare(i, 9, "<![CDATA[") == 0) { i = skipTo("]]>"); continue; }
        if (xml.compare(i, 2, "<?") == 0) { i = skipTo("?>"); continue; }
        if (xml.compare(i, 2, "<!") == 0) { i = skipTo(">"); continue; }
        bool closing = i + 1 < xml.size() && xml[i + 1] == '/';
        size_t nameStart = i + (closing ? 2 : 1), nameEnd = nameStart;
        while (nameEnd < xml.size() && isNameChar(xml[nameEnd])) ++nameEnd;
        if (nameEnd == nameStart)
            return mistake("a \"<\" that starts no tag: write a plain \"<\" as \"&lt;\"", i);
        size_t close = xml.find('>', nameEnd);
        size_t nextOpen = xml.find('<', nameEnd);
        std::string name = xml.substr(nameStart, nameEnd - nameStart);
        // A new "<" before the next ">" means this tag was left unfinished, and that ">" belongs
        // to a later one.
        if (close == std::string::npos || (nextOpen != std::string::npos && nextOpen < close))
            return mistake("the tag <" + std::string(closing ? "/" : "") + name + " has no \">\"", i);
        bool empty = xml[close - 1] == '/';
        if (closing) {
            if (stack.empty()) return mistake("</" + name + "> closes nothing that is open", i);
            Open& top = stack.back();
            if (top.name != name) {
                XmlMistake m{"<" + top.name + "> opened on line " + lineOf(xml, top.offset) +
                                 " is not closed before </" + name + "> on line " + lineOf(xml, i),
                             top.offset, pathOf(stack)};
                return m;
            }
            // Moved out before the pop, which destroys what top refers to. A key's words then
            // become the step its parent adds to the path.
            Open done = std::move(top);
            stack.pop_back();
            if (done.name == "key" && !stack.empty()) stack.back().key = done.text;
        } else {
            // Counted on opening, self-closing elements included, so pathOf takes one off to get
            // the place from zero.
            if (!stack.empty() && stack.back().name == "array") ++stack.back().index;
            if (!empty) stack.push_back({name, i, "", 0, ""});
        }
        i = close + 1;
    }
    if (!stack.empty()) {
        const Open& top = stack.back();
        return XmlMistake{"<" + top.name + "> opened on line " + lineOf(xml, top.offset) + " is never closed",
                          top.offset, pathOf(stack)};
    }
    return std::nullopt;
}

}  // namespace eng
