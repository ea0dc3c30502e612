// Text typed into a box, as any bytes: what the box keeps is valid UTF-8 without control
// characters, line breaks or bidi controls, cleaning it again changes nothing, a cut at any count
// is a prefix of whole characters, and a label lays out the raw bytes and the kept text alike.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/font.hpp"
#include "engine/label.hpp"
#include "engine/log.hpp"
#include "engine/typed_text.hpp"

namespace {

bool isForbidden(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

void checkKept(const std::string& kept) {
    std::u32string codes = eng::decodeUtf8(kept);
    if (eng::encodeUtf8(codes) != kept) std::abort();  // valid UTF-8: decoding loses nothing
    for (char32_t c : codes)
        if (isForbidden(c)) std::abort();
    if (eng::cleanTypedLine(kept) != kept) std::abort();
}

void checkCuts(const std::string& kept) {
    size_t count = eng::countCharacters(kept);
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(10), count}) {
        std::string cut = eng::firstCharacters(kept, n);
        if (kept.compare(0, cut.size(), cut) != 0 || eng::countCharacters(cut) != std::min(n, count)) std::abort();
    }
    std::string shorter = eng::withoutLastCharacter(kept);
    if (kept.compare(0, shorter.size(), shorter) != 0) std::abort();
    if (count > 0 && eng::countCharacters(shorter) != count - 1) std::abort();
}

void layOut(const std::string& text) {
    static auto label = [] {
        eng::setLogQuiet(true);
        auto l = eng::Label::createWithSystemFont("", 20);
        l->setMaxLineWidth(120);
        return l;
    }();
    label->setString(text);
    (void)label->getLines();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string typed(reinterpret_cast<const char*>(data), size);
    std::string kept = eng::cleanTypedLine(typed);
    checkKept(kept);
    checkCuts(kept);
    layOut(typed);
    layOut(kept);
    return 0;
}
