// The build's resource check on a small broken game (tests/fixtures/resource_check): every kind of
// missing name (files, pictures, sounds, the nodes the code looks up), and a letter no installed
// font has, is listed with who asks for it; nothing that is there or only talked about is.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/run_game.hpp"

namespace {

namespace fs = std::filesystem;

using ToolRun = tmtest::Played;
using tmtest::runCommand;

ToolRun checkFixture() {
    fs::path tool = fs::path(TM_TMITTER).parent_path() / "resource_check";
    fs::path game = fs::path(TM_FIXTURES) / "resource_check";
    return runCommand(tool.string() + " " + game.string() + " " + (game / "assets").string());
}

}  // namespace

TEST(ResourceCheck, ListsEveryMissingNameWithWhoAsks) {
    ToolRun r = checkFixture();
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* line : {
             "gone.png: no sprite frame of a loaded sheet and no picture file (asked for by frame/screen.cpp:6)",
             "nowhere.png: no sprite frame of a loaded sheet and no picture file (asked for by res/Panel.csb: Panel/icon picture)",
             "particles/dot.png: no sprite frame of a loaded sheet and no picture file (asked for by particles/fire.plist: texture)",
             "jpg/cat.jpg: no such file (asked for by settings.plist: image)",
             "art/chara_02.png: no such file (asked for by res/sheet.plist: frame chara_02.png)",
             "chara_02.png: no sprite frame of a loaded sheet and no picture file (asked for by frame/screen.cpp:8 chara_%02d.png)",
             "thing_%02d.png: a name built at run time that tools/resource_check/name_ranges.cpp has no range for",
             "sound 29: not in sounds.plist",
             "btnGone: no node of that name in any layout (asked for by frame/screen.cpp:12)",
             "U+10600 \xF0\x90\x98\x80: a letter no installed font has (asked for by settings.plist: tmeet/0/0/tmeet)",
         })
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    EXPECT_NE(r.output.find("resource_check: 14 missing"), std::string::npos) << r.output;
}

// Each choice of each edition is laid out on its button as the game lays it out: too many lines,
// or a Latin word wider than the button (it would be cut inside), is told with its place. A
// Chinese choice as wide breaks between its letters and fits.
TEST(ResourceCheck, MeasuresEveryChoiceOfEveryEditionAgainstItsButton) {
    ToolRun r = checkFixture();
    const std::string overflows = ": the choice overflows its button: ";
    for (std::string line : {
             "the word \"#ThisHashtagIsFarTooLongForAnyButtonThatTheGameDraws\" is 632 points wide: cut on a button 480 wide "
             "(asked for by en/settings.plist: branch/0/0/2/choice)",
             "its 5 lines stand 132 points high on a button 86 high (asked for by en/settings.plist: branch/0/0/1/choice)",
             "its 4 lines stand 106 points high on a button 86 high (asked for by settings.plist: branch/0/0/1/choice)",
         })
        EXPECT_NE(r.output.find(overflows + line), std::string::npos) << line << "\n" << r.output;
    for (const char* fits : {"Tell them the whole truth", "這是一個很長的選項"})
        EXPECT_EQ(r.output.find(std::string("\n  ") + fits), std::string::npos) << fits << "\n" << r.output;
}

// A layout's button titled from the game's texts is measured in every language's table, on the
// picture its frame names: the English title too long for it is told with the button and the key.
TEST(ResourceCheck, MeasuresEveryButtonTitleOfEveryLanguageAgainstItsPicture) {
    ToolRun r = checkFixture();
    const std::string line =
        "\n  Create your account: overflows its button: the title is 259 points wide on a button 200 wide (asked for by "
        "res/Panel.csb: Panel/btnLong title (texts/en.plist: panel.btn_long))";
    EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
    for (const char* fits : {"建立帳號", "Close", "關閉"})
        EXPECT_EQ(r.output.find(std::string("\n  ") + fits), std::string::npos) << fits << "\n" << r.output;
}

TEST(ResourceCheck, FindsWhatIsThereAndIgnoresComments) {
    ToolRun r = checkFixture();
    // here.png is a frame whose picture is in the assets folder; chara_01.png's is in res/; the
    // panel's label "面板 ☆" is in the font; the emoji of a tmeet is in the emoji font; the nodes
    // the code looks up by name are in the panel, however the lookups nest.
    EXPECT_EQ(r.output.find("commented.png"), std::string::npos) << r.output;
    for (const char* name : {"here.png:", "chara_01.png:", "art/here.png:", "res/Panel.csb:", "res/sheet.plist:", "sound 20:", "mark:", "fire:", "title:", "btnTalkedOf", "U+2606", "U+1F600"})
        EXPECT_EQ(r.output.find(std::string("\n  ") + name), std::string::npos) << name << "\n" << r.output;
}
