// Texts across the Java bridge. The game's texts are UTF-8; Java's are UTF-16. They cross as
// UTF-16 (NewString / GetStringRegion), never as the VM's modified UTF-8, so a character outside
// the BMP (an emoji in a share text) or a NUL byte arrives as it was written.
#pragma once
#include <jni.h>

#include <string>
#include <string_view>

namespace host {

class JniText {
public:
    // A byte that does not start or continue a valid UTF-8 sequence (an overlong form, a surrogate,
    // beyond U+10FFFF, a cut-off sequence) becomes U+FFFD; so does a lone surrogate going back.
    static std::u16string toUtf16(std::string_view utf8);
    static std::string toUtf8(std::u16string_view utf16);

    // A new local reference the caller deletes; null, with the VM's exception cleared, on failure.
    static jstring toJava(JNIEnv* env, std::string_view utf8);
    static std::string fromJava(JNIEnv* env, jstring text);  // empty for null

private:
    // The code point at utf8[i], moving i past it; U+FFFD for an invalid sequence.
    static char32_t decode(std::string_view utf8, size_t& i);
};

}  // namespace host
