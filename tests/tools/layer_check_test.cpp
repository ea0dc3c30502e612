// The build's layer check on a small tree of three layers (tests/fixtures/layer_check): an include
// that runs up is refused with its place and the rule it breaks, one still allowed for now passes,
// and an allowance no longer needed is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_game.hpp"

namespace {

namespace fs = std::filesystem;

tmtest::Played checkFixture(const std::string& allowance) {
    fs::path tool = fs::path(TM_TMITTER).parent_path() / "layer_check";
    fs::path tree = fs::path(TM_FIXTURES) / "layer_check";
    return tmtest::runCommand(tool.string() + " " + tree.string() + " " + (tree / "layers.txt").string() + " " +
                              (tree / allowance).string());
}

}  // namespace

TEST(LayerCheck, RefusesAnIncludeRunningUpWithItsPlaceAndRule) {
    auto r = checkFixture("allowed.txt");
    EXPECT_EQ(r.status, 1) << r.output;
    for (const char* line : {
             "state/keys.cpp:4: #include \"frame/common.hpp\" runs up the layers: state/ may include only engine/, state/\n",
             "state/keys.cpp:7: #include \"tools/helper.hpp\" runs up the layers: state/ may include only engine/, state/\n",
             "layer_check: 2 include(s) run up the layers\n",
         })
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

TEST(LayerCheck, AcceptsWhatRunsDownOrIsAllowedAndNamesStaleAllowances) {
    auto r = checkFixture("allowed.txt");
    // Down the layers, within the folder, a comment, a library's header, the allowance.
    for (const char* quiet : {"keys.cpp:2:", "keys.cpp:3:", "commented", "nlohmann", "old.cpp", "frame/common.hpp:"})
        EXPECT_EQ(r.output.find(quiet), std::string::npos) << quiet << "\n" << r.output;
    EXPECT_NE(r.output.find("no longer needed, strike it: state/gone.cpp -> frame/common.hpp"), std::string::npos)
        << r.output;
}

TEST(LayerCheck, WithoutTheAllowanceTheOldIncludeIsRefusedToo) {
    auto r = checkFixture("none.txt");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("state/old.cpp:1: #include \"frame/common.hpp\" runs up the layers"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("layer_check: 3 include(s) run up the layers"), std::string::npos) << r.output;
}
