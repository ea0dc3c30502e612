/*
 * Checks how a FileUtils turns a name into a full path and reads what it finds there. Each test
 * gets a fresh folder on disk whose files hold different texts, so the text read back shows which
 * folder or override answered. The FileUtils is a member of the fixture, so search paths and
 * overrides set in one test do not reach the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/file_utils.hpp"

namespace fs = std::filesystem;
using eng::FileUtils;

namespace {

// Two resource folders: "first" has res/font.fnt, "second" has res/font.fnt and settings.plist.
class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that go on side by side out of each other's folder.
        mDir = fs::path(testing::TempDir()) / ("tm-files-" + std::to_string(getpid()));
        fs::remove_all(mDir);
        write("first/res/font.fnt", "first font");
        write("second/res/font.fnt", "second font");
        write("second/settings.plist", "shipped story");
        write("story.plist", "test story");
        write("empty.txt", "");
        mFiles.addSearchPath(path("first"));
        // Given with a slash at its end, yet the paths expected below have one slash before the
        // name: both spellings must join alike.
        mFiles.addSearchPath(path("second") + "/");
    }
    void TearDown() override { fs::remove_all(mDir); }

    std::string path(const std::string& name) const { return (mDir / name).string(); }
    void write(const std::string& name, const std::string& text) {
        fs::create_directories((mDir / name).parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test reads it.
        std::ofstream(mDir / name, std::ios::binary) << text;
    }

    fs::path mDir;
    FileUtils mFiles;
};

}  // namespace

TEST_F(FileUtilsTest, FindsTheFirstFolderThatHasTheName) {
    EXPECT_EQ(mFiles.fullPathFor("res/font.fnt"), path("first") + "/res/font.fnt");
    EXPECT_EQ(mFiles.fullPathFor("settings.plist"), path("second") + "/settings.plist");
    EXPECT_EQ(mFiles.fullPathFor("res/missing.png"), "");
    EXPECT_FALSE(mFiles.exists("res/missing.png"));

    // With true the folder goes to the front, although it is already in the list, so its font now
    // wins.
    mFiles.addSearchPath(path("second"), true);
    EXPECT_EQ(mFiles.readText("res/font.fnt"), "second font");
    mFiles.clearSearchPaths();
    EXPECT_FALSE(mFiles.exists("res/font.fnt"));
}

TEST_F(FileUtilsTest, AbsoluteNamesPassThroughWhenTheyExist) {
    EXPECT_EQ(mFiles.fullPathFor(path("story.plist")), path("story.plist"));
    EXPECT_EQ(mFiles.fullPathFor(path("nothing.plist")), "");
}

TEST_F(FileUtilsTest, OverrideReplacesOneNameOnly) {
    mFiles.setOverride("settings.plist", path("story.plist"));
    EXPECT_EQ(mFiles.readText("settings.plist"), "test story");
    EXPECT_EQ(mFiles.readText("res/font.fnt"), "first font");

    mFiles.setOverride("settings.plist", path("missing.plist"));  // no fallback to the shipped story
    EXPECT_EQ(mFiles.fullPathFor("settings.plist"), "");
    EXPECT_EQ(mFiles.readText("settings.plist"), std::nullopt);

    // An empty path takes the override away and the search paths answer again.
    mFiles.setOverride("settings.plist", "");
    EXPECT_EQ(mFiles.readText("settings.plist"), "shipped story");
}

TEST_F(FileUtilsTest, ReadsWholeFiles) {
    // An empty file that exists reads as an empty text; only a missing one gives nullopt.
    mFiles.addSearchPath(mDir.string());
    EXPECT_EQ(mFiles.readText("empty.txt"), "");
    EXPECT_EQ(mFiles.readText("nothing.txt"), std::nullopt);
    EXPECT_EQ(FileUtils::readFile(path("first")), std::nullopt);  // a folder is not a file
}
