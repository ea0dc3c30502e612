// The desktop's locale picks the language of a new save in a window, and the save keeps it when the
// locale changes; a headless run plays the first edition whatever the locale says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/run_game.hpp"
#include "tools/child/child_process.hpp"

namespace {

std::string readAll(const std::filesystem::path& file) {
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

// The language the game says it starts in, with LANG set to `locale` (LC_ALL and LC_MESSAGES
// empty), in a window drawn off screen that is closed once the game has said it.
std::string windowLanguage(const std::filesystem::path& dataDir, const std::string& locale) {
    std::filesystem::path log = dataDir.parent_path() / ("window-" + locale + ".txt");
    std::filesystem::path script = dataDir.parent_path() / "idle.tms";
    std::ofstream(script) << "wait 1\n";
    child::Process game({{TM_TMITTER, "--data-dir", dataDir.string(), "--script", script.string()},
                         log.string(),
                         {"LANG=" + locale, "LC_ALL=", "LC_MESSAGES=", "SDL_VIDEODRIVER=offscreen",
                          "SDL_AUDIODRIVER=dummy", "TMITTER_AD_CONFIG_URL="},
                         {}});
    const std::string said = "language ";
    for (int i = 0; i < 600 && readAll(log).find(said) == std::string::npos && !game.ended(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    game.stop();
    std::string out = readAll(log);
    size_t at = out.find(said);
    if (at == std::string::npos) return "(nothing said)\n" + out;
    at += said.size();
    return out.substr(at, out.find_first_of("\r\n", at) - at);
}

std::filesystem::path freshDataDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tm-lang-XXXXXX").string();
    return std::filesystem::path(mkdtemp(tmpl.data())) / "data";
}

TEST(LanguageStart, ANewSaveInAWindowTakesTheDesktopsLanguageAndKeepsIt) {
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {{"en_GB.UTF-8", "en"}, {"zh_TW.UTF-8", "zh-Hant"}, {"fr_FR.UTF-8", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        std::filesystem::path data = freshDataDir();
        EXPECT_EQ(windowLanguage(data, c.locale), c.language);
        // The locale changed since: the save plays on in the language it began in.
        EXPECT_EQ(windowLanguage(data, c.language == std::string("en") ? "zh_HK.UTF-8" : "en_US.UTF-8"), c.language);
        std::filesystem::remove_all(data.parent_path());
    }
}

TEST(LanguageStart, HeadlessPlaysTheFirstEditionWhateverTheLocale) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tm-lang-XXXXXX").string();
    std::filesystem::path dir = mkdtemp(tmpl.data());
    tmtest::Played r = tmtest::runCommand("LANG=en_US.UTF-8 " + std::string(TM_TMITTER) + " --headless --data-dir " +
                                          (dir / "data").string() + " --script /dev/null");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("language zh-Hant"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
