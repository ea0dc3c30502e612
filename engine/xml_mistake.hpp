// What is wrong with a text that is not well-formed XML, in an author's words and at the place to
// mend: "<string> opened on line 360 is not closed before </dict>", placed at the opening tag,
// with the way into the property list to the element (`"branch"[2][5]["tmeet"]`).
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace eng {

struct XmlMistake {
    std::string what;
    size_t offset = 0;  // the byte the mistake is about
    std::string path;   // as plistPlaces names elements; empty at the top
};

// The first mistake in the text; none when the scan finds the tags well nested (the parser's own
// words are then the best there is).
std::optional<XmlMistake> findXmlMistake(const std::string& xml);

}  // namespace eng
