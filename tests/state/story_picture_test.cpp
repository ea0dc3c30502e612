// A picture name from the story is loaded under the picture folder; the check refuses a name that
// would reach a file outside it.
#include <gtest/gtest.h>

#include "engine/plist.hpp"
#include "state/story_check.hpp"

namespace {

struct Name {
    std::string name;
    bool refused;
};

TEST(StoryCheck, PictureNamesMustStayInThePictureFolder) {
    eng::PlistResult mini = eng::readPlistFile(std::string(TM_FIXTURES) + "/story/mini.plist");
    ASSERT_TRUE(mini.ok()) << mini.error;
    const Name rows[] = {
        {"sample.jpg", false},      {"sub/dir/p.jpg", false}, {"..hidden.jpg", false},
        {"a..b/c.jpg", false},      {"../x.jpg", true},       {"a/../../x.jpg", true},
        {"a/..", true},             {"/etc/passwd", true},    {"a\\..\\b.jpg", true},
        {std::string("a\0b", 3), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        eng::Value story = mini.value;
        story.mutableMap()["tmeet"].mutableArray()[0].mutableArray()[0].mutableArray()[1].mutableMap()["image"] = row.name;
        std::vector<std::string> want;
        if (row.refused)
            want = {"settings.plist: \"tmeet\"[0][0][1]: \"image\" \"" + row.name + "\" would leave the picture folder"};
        EXPECT_EQ(state::checkStory(story), want);
    }
}

}  // namespace
