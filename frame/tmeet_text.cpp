#include "frame/tmeet_text.hpp"

#include <algorithm>

#include "engine/char_class.hpp"
#include "engine/font.hpp"

namespace {

constexpr int kPreviewLetters = 20;  // counted characters a preview holds at most

// A character's width in bytes, from its first byte.
size_t letterWidth(char first) {
    auto b = static_cast<unsigned char>(first);
    if (b < 0x80) return 1;
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    return 4;
}

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }
bool endsLink(char c) { return c == ' ' || isLineBreak(c); }

bool startsLink(const std::string& text, size_t p) {
    if (text[p] == '@') return true;
    return text[p] == '#' && (p + 1 >= text.size() || text[p + 1] != ')');
}

// The preview cut follows the counted (non-link) characters; it is fixed at a line break or once
// 20 of them are in.
struct Preview {
    int counted = 0;
    size_t cut = 0;
    bool fixed = false;

    bool open() const { return counted <= kPreviewLetters && !fixed; }
    void take(char c, size_t offset) {
        if (counted == 0) {
            if (cut == 0) cut = offset;
        } else if (counted < kPreviewLetters && !isLineBreak(c)) {
            cut = cut != 0 ? cut + letterWidth(c) : offset;
        } else {
            cut = offset;
            fixed = true;
        }
        ++counted;
    }
};

}  // namespace

TmeetTextMarks walkTmeetText(const std::string& text) {
    TmeetTextMarks marks;
    Preview preview;
    const bool pictLink = text.size() >= 5 && text.find("pict.") != std::string::npos;
    bool link = false;
    size_t letter = 0;
    for (size_t p = 0; p < text.size(); p += letterWidth(text[p]), ++letter) {
        const char c = text[p];
        if (startsLink(text, p)) link = true;
        if (link) {
            if (!endsLink(c)) {
                marks.blueLetters.push_back(letter);
                continue;
            }
            link = false;
        }
        if (preview.open()) {
            preview.take(c, p);
        } else if (pictLink && c == 'p') {  // a picture link: blue to the end
            for (size_t q = p; q < text.size(); q += letterWidth(text[q])) marks.blueLetters.push_back(letter++);
            break;
        }
    }
    marks.cut = preview.cut;
    return marks;
}

bool hasChineseLetters(const std::string& text) {
    std::u32string codes = eng::decodeUtf8(text);
    return std::any_of(codes.begin(), codes.end(), eng::isChineseOrJapanese);
}

std::string talkPreview(const std::string& text, size_t cut) {
    cut = std::min(cut, text.size());
    if (cut > 0) {  // a cut inside a character leaves that character out
        size_t lead = cut - 1;
        while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
        if (lead + letterWidth(text[lead]) > cut) cut = lead;
    }
    return text.substr(0, cut) + "...";
}
