// Runs the game as a separate process, headless, on a fresh save, or another command through the
// shell, and collects what it printed.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/child/child_process.hpp"

namespace tmtest {

struct Played {
    int status;          // the exit status, -1 when it did not exit normally
    std::string output;  // standard output and error together
};

// Runs a shell command line and collects what it printed on both streams.
inline Played runCommand(const std::string& command) {
    Played r{-1, ""};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.output.append(buf.data(), n);
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// Plays `script` headless on a fresh save; `options` are more words of the command line (no
// quoting: split at spaces).
inline Played playScript(const std::string& script, const std::string& options) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tm-play-XXXXXX").string();
    std::filesystem::path dir = mkdtemp(tmpl.data());
    std::ofstream(dir / "play.tms") << script;
    std::vector<std::string> args = {TM_TMITTER,  "--headless", "--clock", "1767225600", "--seed", "3",
                                     "--data-dir", (dir / "data").string(), "--script", (dir / "play.tms").string()};
    std::istringstream words(options);
    for (std::string w; words >> w;) args.push_back(w);
    // Tests never ask the real ad-configuration service, whatever the machine's settings say.
    child::Process game({args, (dir / "output.txt").string(), {"TMITTER_AD_CONFIG_URL="}, {}});
    Played r{game.wait(), ""};
    std::stringstream text;
    text << std::ifstream(dir / "output.txt").rdbuf();
    r.output = text.str();
    std::filesystem::remove_all(dir);
    return r;
}

}  // namespace tmtest
