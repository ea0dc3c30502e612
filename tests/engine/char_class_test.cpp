// The engine's character-class tables say of every code point what ICU says: a table written from
// an older ICU than the one installed shows here, and so does a range cut wrong.
#include <gtest/gtest.h>

#include "engine/char_class.hpp"
#include "tools/char_tables/icu_classes.hpp"

namespace {

struct ClassPair {
    const char* name;
    bool (*engine)(char32_t);
    bool (*icu)(UChar32);
};

const ClassPair kClasses[] = {
    {"word", eng::continuesWord, icu_classes::continuesWord},
    {"clinging symbol", eng::clingsToWordBefore, icu_classes::clingsToWordBefore},
    {"emoji picture", eng::isEmojiPicture, icu_classes::isEmojiPicture},
};

TEST(CharClass, EveryCodePointIsClassedAsIcuClassesIt) {
    for (const auto& cls : kClasses) {
        int wrong = 0;
        for (char32_t c = 0; c <= 0x10FFFF && wrong < 5; ++c)
            if (cls.engine(c) != cls.icu(UChar32(c))) {
                ADD_FAILURE() << cls.name << " U+" << std::hex << unsigned(c);
                ++wrong;
            }
    }
}

TEST(CharClass, LettersTheLineBreakingAsksAbout) {
    struct Row {
        char32_t c;
        bool word, clinging, emoji;
    };
    const Row rows[] = {
        {U'感', true, false, false}, {U'a', true, false, false},  {U'_', true, false, false},
        {U'#', false, false, false}, {U'☆', false, true, false},  {U'♪', false, true, false},
        {U'😀', false, false, true}, {0x1F3FD, false, false, true}, {0x1F1EF, false, false, true},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(eng::continuesWord(r.c), r.word) << unsigned(r.c);
        EXPECT_EQ(eng::clingsToWordBefore(r.c), r.clinging) << unsigned(r.c);
        EXPECT_EQ(eng::isEmojiPicture(r.c), r.emoji) << unsigned(r.c);
    }
}

}  // namespace
