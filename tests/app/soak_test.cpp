// The soak: hours of game time at full speed, headless, with all seven followers waiting for an
// answer and answering every ten minutes, the feed posting every 30 seconds, and the player
// going to the talk list and back after each round of answers. Every round must be answered, the
// feed must keep posting, and the leak check at exit (AddressSanitizer build) must find nothing.
// The test command plays two hours; tests/soak/run-long plays 48 (TM_SOAK_HOURS). Whether memory
// and processor time stay flat is judged by the benchmark of the same play (bench_play, "soak"),
// measured alone; here the figures are only printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_process.hpp"
#include "support/soak_play.hpp"

namespace {

namespace fs = std::filesystem;

int soakHours() {
    const char* h = std::getenv("TM_SOAK_HOURS");
    int hours = h ? std::atoi(h) : 2;
    return hours >= 2 ? hours : 2;
}

std::string tail(const std::string& s) { return s.size() > 4000 ? s.substr(s.size() - 4000) : s; }

void printFigures(const std::vector<soak::Mark>& m, int hours) {
    using soak::hourCost, soak::hourEnd, soak::kernelShare;
    double firstTick = hourCost(m, 1), lastTick = hourCost(m, hours);
    std::printf("soak: %d hours; processor time per game second %.0f µs in the first hour, %.0f µs in the last "
                "(ratio %.3f; %.0f %% and %.0f %% of it in the kernel); resident %.1f MiB after the first hour, "
                "%.1f MiB after the last (ratio %.3f); %.0f timeline posts in the first hour, %.0f in the last\n",
                hours, firstTick, lastTick, lastTick / firstTick, 100 * kernelShare(m, 1), 100 * kernelShare(m, hours),
                hourEnd(m, 1).rssKib / 1024, hourEnd(m, hours).rssKib / 1024,
                hourEnd(m, hours).rssKib / hourEnd(m, 1).rssKib, hourEnd(m, 1).timeLine - hourEnd(m, 0).timeLine,
                hourEnd(m, hours).timeLine - hourEnd(m, hours - 1).timeLine);
    if (hours > 2) {  // the long form shows its way there
        for (int h = 1; h <= hours; ++h)
            std::printf("soak hour %d: %.0f µs per game second; resident %.1f MiB; %.0f timeline posts\n", h,
                        hourCost(m, h), hourEnd(m, h).rssKib / 1024, hourEnd(m, h).timeLine - hourEnd(m, h - 1).timeLine);
    }
}

}  // namespace

TEST(Soak, EveryFollowerAnswersEveryRoundForHoursAndNothingLeaks) {
    const int hours = soakHours();
    std::string tmpl = (fs::temp_directory_path() / "tm-soak-XXXXXX").string();
    fs::path work = mkdtemp(tmpl.data());
    tmtest::GameProcess p;
    p.args = {"--story", std::string(TM_FIXTURES) + "/story/soak.plist"};
    tmtest::GameEnd end = tmtest::runGame(work / "data", soak::script(hours), p);

    ASSERT_EQ(end.status, 0) << "every follower answered every round, and nothing leaked at exit\n" << tail(end.output);
    EXPECT_EQ(end.output.find("LeakSanitizer"), std::string::npos) << tail(end.output);
    auto m = soak::marks(end.output);
    ASSERT_EQ(m.size(), size_t(hours * soak::kRoundsPerHour + 1)) << tail(end.output);

    // Each hour the answers bring their two special tmeets each, and the feed draws 120 times (a
    // draw of a follower with nothing to post posts nothing).
    const int specials = soak::kRoundsPerHour * soak::kFollowers * 2;
    for (int h = 1; h <= hours; ++h)
        EXPECT_GE(soak::hourEnd(m, h).timeLine - soak::hourEnd(m, h - 1).timeLine, specials + 100) << "hour " << h;
    printFigures(m, hours);
    fs::remove_all(work);
}
