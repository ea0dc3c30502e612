// The language a start plays in: the device's locale read as the desktop and browsers write it,
// and which of --lang, the save and the device wins, kept in the save.
#include <gtest/gtest.h>

#include "state/keys.hpp"
#include "state/language.hpp"
#include "support/temp_store.hpp"

using namespace state;

namespace {

TEST(Language, LocalesPickTheEditionWeHaveOrEnglish) {
    const struct {
        const char* locale;
        Language language;
    } cases[] = {
        {"zh_TW.UTF-8", Language::ZhHant}, {"zh_HK", Language::ZhHant},     {"zh-Hant", Language::ZhHant},
        {"zh_Hant_HK.UTF-8", Language::ZhHant}, {"zh-MO", Language::ZhHant}, {"ZH_tw.utf8@x", Language::ZhHant},
        {"en_US.UTF-8", Language::En},     {"en", Language::En},            {"en-GB", Language::En},
        {"zh_CN.UTF-8", Language::En},     {"zh-Hans-TW", Language::ZhHant}, {"zh", Language::En},
        {"fr_FR.UTF-8", Language::En},     {"ja_JP", Language::En},         {"C.UTF-8", Language::En},
        {"POSIX", Language::En},           {"", Language::En},              {"twi_GH", Language::En},
    };
    for (const auto& c : cases) EXPECT_EQ(languageOfLocale(c.locale), c.language) << c.locale;
}

TEST(Language, CodesAreExactlyWhatLangTakes) {
    EXPECT_EQ(languageOfCode("en"), Language::En);
    EXPECT_EQ(languageOfCode("zh-Hant"), Language::ZhHant);
    for (const char* bad : {"", "EN", "zh", "zh-TW", "en-US", "fr"}) EXPECT_FALSE(languageOfCode(bad)) << bad;
    for (Language l : {Language::En, Language::ZhHant}) EXPECT_EQ(languageOfCode(languageCode(l)), l);
    EXPECT_EQ(storyFileOf(Language::ZhHant), "settings.plist");
    EXPECT_EQ(storyFileOf(Language::En), "en/settings.plist");
}

// A fresh save takes the device's language, and keeps it when the device changes; --lang changes
// it for good; with no device the game starts in its first edition.
TEST(Language, TheSaveKeepsTheLanguageOnceChosen) {
    TempStore store;
    EXPECT_EQ(startLanguage(*store, std::nullopt, Language::En), Language::En);
    EXPECT_EQ(get(*store, keys::language), "en");
    EXPECT_EQ(startLanguage(*store, std::nullopt, Language::ZhHant), Language::En);
    EXPECT_EQ(startLanguage(*store, Language::ZhHant, Language::En), Language::ZhHant);
    EXPECT_EQ(startLanguage(*store, std::nullopt, Language::En), Language::ZhHant);
    EXPECT_EQ(get(*store, keys::language), "zh-Hant");

    TempStore headless;
    EXPECT_EQ(startLanguage(*headless, std::nullopt, std::nullopt), kFirstLanguage);
    EXPECT_EQ(get(*headless, keys::language), "zh-Hant");
}

// A save played before there was a choice was played in Chinese, and plays on in it on an English
// desktop; a language the save cannot name (a newer game's) is chosen again.
TEST(Language, ASaveFromBeforeTheChoicePlaysOnInChinese) {
    TempStore old;
    set(*old, keys::showOpening, true);
    EXPECT_EQ(startLanguage(*old, std::nullopt, Language::En), Language::ZhHant);
    EXPECT_EQ(get(*old, keys::userName), "炎");

    TempStore newer;
    set(*newer, keys::language, "fr");
    EXPECT_EQ(startLanguage(*newer, std::nullopt, Language::En), Language::En);
    EXPECT_EQ(get(*newer, keys::language), "en");
}

// The name a player never changed follows the language; a name they gave stays.
TEST(Language, ADefaultNameFollowsTheLanguageAGivenOneStays) {
    TempStore store;
    startLanguage(*store, Language::En, std::nullopt);
    EXPECT_EQ(get(*store, keys::userName), "Blaze");
    startLanguage(*store, Language::ZhHant, std::nullopt);
    EXPECT_EQ(get(*store, keys::userName), "炎");
    set(*store, keys::userName, "Kiki");
    startLanguage(*store, Language::En, std::nullopt);
    EXPECT_EQ(get(*store, keys::userName), "Kiki");
}

}  // namespace
