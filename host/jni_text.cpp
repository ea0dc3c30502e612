/*
 * Converts text between UTF-8 and UTF-16 and carries it over JNI. Text bound for Java goes through
 * toUtf16, which calls decode once per character, and then to NewString; text from Java is copied
 * into a buffer and goes through toUtf8. Malformed input is replaced, not refused, so bad bytes
 * never stop a conversion. No state is kept between calls.
 */
#include "host/jni_text.hpp"

#include <cstdint>

#include "engine/utf8_append.hpp"

namespace host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Needs i below utf8.size(). Each call moves i by at least one byte, so the loop in toUtf16 ends
// on any input. The variable least is the smallest code point that needs that many bytes: C0 80
// decodes to 0, below 0x80, and is rejected as overlong.
char32_t JniText::decode(std::string_view utf8, size_t& i) {
    unsigned char lead = utf8[i++];
    if (lead < 0x80) return lead;
    int more;
    char32_t c, least;
    if ((lead & 0xE0) == 0xC0) more = 1, c = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) more = 2, c = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) more = 3, c = lead & 0x07, least = 0x10000;
    else return kReplacement;  // a continuation byte or 0xF8..0xFF where a character should start
    for (; more > 0; --more) {
        // The offending byte is not consumed: E4 BD 41 gives U+FFFD, and the next call reads 41 as
        // 'A'.
        if (i >= utf8.size() || !isContinuation(utf8[i])) return kReplacement;  // cut off: resume here
        c = (c << 6) | (utf8[i++] & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    return c;
}

std::u16string JniText::toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = decode(utf8, i);
        if (c < 0x10000) {
            out += char16_t(c);
        } else {
            // The 20 bits left are split in two halves: U+1F600 leaves 0xF600, giving D83D and
            // DE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        }
    }
    return out;
}

std::string JniText::toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        bool high = c >= 0xD800 && c <= 0xDBFF;
        // The bound on i + 1 comes first, so a high surrogate at the very end is treated as a lone
        // one.
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        eng::appendUtf8(out, c);
    }
    return out;
}

jstring JniText::toJava(JNIEnv* env, std::string_view utf8) {
    std::u16string text = toUtf16(utf8);
    // Must come before the cast to jsize, which is a signed 32-bit count.
    if (text.size() > size_t(INT32_MAX)) return nullptr;  // more than a Java string holds
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()), jsize(text.size()));
    if (!s && env->ExceptionCheck()) env->ExceptionClear();  // out of memory in the VM
    return s;
}

std::string JniText::fromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    std::u16string chars(size_t(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(chars.data()));
    return toUtf8(chars);
}

}  // namespace host
