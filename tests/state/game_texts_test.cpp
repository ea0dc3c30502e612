// The game's table of texts: the language in use, what a table it lacks a key for shows, and the
// tables shipped beside the reference, which must hold its keys with the same fillings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/file_utils.hpp"
#include "engine/plist.hpp"
#include "engine/layout_loader.hpp"
#include "engine/label.hpp"
#include "state/game_texts.hpp"

namespace fs = std::filesystem;
using namespace state;

namespace {

// The search paths and the language in use belong to the whole process, so the fixture saves,
// replaces and restores them around each test. The temporary folder is added before the shipped
// one, so an "en" table written by a test is the one found, while the reference still comes from
// the shipped texts.
class GameTexts : public testing::Test {
protected:
    void SetUp() override {
        mSaved = eng::FileUtils::get().searchPaths();
        mDir = fs::path(testing::TempDir()) / "game_texts_test";
        fs::create_directories(mDir / "texts");
        auto& files = eng::FileUtils::get();
        files.clearSearchPaths();
        files.addSearchPath(mDir.string());
        files.addSearchPath(std::string(TM_RES_ROOT) + "/res");
    }
    void TearDown() override {
        // Goes first, while the shipped folder is still on the search path, so that the next test
        // starts in the reference language.
        useGameTexts(kReferenceLanguage);
        auto& files = eng::FileUtils::get();
        files.clearSearchPaths();
        for (auto& p : mSaved) files.addSearchPath(p);
        fs::remove_all(mDir);
    }
    void table(const std::string& language, const std::string& body) {
        std::ofstream(mDir / "texts" / (language + ".plist"))
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" << body << "</plist>";
    }
    fs::path mDir;
    std::vector<std::string> mSaved;
};

// Collects the character after each percent sign, in order, so two texts compare equal when they
// take the same fillings: "%s at 100%%" gives "s%". The inner ++i steps over that character, so
// the second sign of "%%" does not start another placeholder, and a lone sign at the very end adds
// nothing.
std::string placeholders(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%') out += text[++i];
    return out;
}

}  // namespace

TEST_F(GameTexts, ALanguageShowsItsWordsAndTheReferencesWhereItHasNone) {
    table("en", "<dict><key>fire_end.caption</key><string>%s is on fire.</string></dict>");
    EXPECT_EQ(gameText("fire_end.caption"), "%s 燒起來了。");
    ASSERT_TRUE(useGameTexts("en"));
    EXPECT_EQ(gameTextsLanguage(), "en");
    EXPECT_EQ(gameTextFormat("fire_end.caption", "Wheat"), "Wheat is on fire.");
    EXPECT_EQ(gameText("true_end.tap"), "輕觸畫面");            // not in the English table
    EXPECT_EQ(gameText("no.such.key"), "no.such.key");          // in no table: the key shows
    // A failed switch returns false and leaves the language as it was, whether the table is absent
    // or, as below, misshapen.
    EXPECT_FALSE(useGameTexts("xx"));                           // no such table
    EXPECT_EQ(gameTextsLanguage(), "en");
    table("broken", "<dict><key>a</key><dict/></dict>");
    EXPECT_FALSE(useGameTexts("broken"));
    EXPECT_EQ(gameTextsLanguage(), "en");
}

TEST_F(GameTexts, ATableIsOneFlatMapOfTexts) {
    EXPECT_EQ(gameTextsProblem("<plist><dict><key>a</key><string>b</string></dict></plist>"), "");
    EXPECT_EQ(gameTextsProblem("<plist><array/></plist>"), "not a map of texts");
    EXPECT_EQ(gameTextsProblem("<plist><dict><key>a</key><integer>1</integer></dict></plist>"), "\"a\" is not a text");
}

TEST_F(GameTexts, ALayoutNamesItsWordsByKey) {
    eng::LayoutLoader::setTextLookup([](const std::string& key) { return gameText(key); });
    auto root = eng::LayoutLoader::loadFromText(
        R"({"root": {"children": [{"type": "Label", "name": "tap", "textKey": "true_end.tap"}]}})", "inline.csb");
    // Taken out before the first assertion, since a failed ASSERT leaves the test at once and the
    // lookup would stay set for later tests.
    eng::LayoutLoader::setTextLookup(nullptr);
    ASSERT_TRUE(root) << eng::LayoutLoader::lastError();
    auto label = std::dynamic_pointer_cast<eng::Label>(root->getChildByName("tap"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "輕觸畫面");
}

// Every shipped table holds the reference's keys, no other, and fills in as much in each.
TEST_F(GameTexts, EveryShippedTableHasTheReferencesShape) {
    eng::PlistResult reference = eng::readPlistFile(std::string(TM_RES_ROOT) + "/res/texts/zh-Hant.plist");
    ASSERT_TRUE(reference.ok()) << reference.error;
    // A reference with few or no keys would let the loops below pass without comparing much.
    EXPECT_GT(reference.value.asMap().size(), 100u);
    for (const auto& entry : fs::directory_iterator(std::string(TM_RES_ROOT) + "/res/texts")) {
        SCOPED_TRACE(entry.path().filename().string());
        eng::PlistResult t = eng::readPlistFile(entry.path().string());
        ASSERT_TRUE(t.ok()) << t.error;
        for (const auto& [key, text] : reference.value.asMap()) {
            // Stops at a missing key, so the next line compares only texts that exist.
            ASSERT_TRUE(t.value.has(key)) << key;
            EXPECT_EQ(placeholders(t.value[key].asString()), placeholders(text.asString())) << key;
        }
        // The other direction: a key that only the translation holds fails here.
        for (const auto& [key, text] : t.value.asMap()) EXPECT_TRUE(reference.value.has(key)) << key;
    }
}
