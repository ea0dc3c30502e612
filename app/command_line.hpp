// The options the game starts with.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/sqlite_store.hpp"
#include "state/language.hpp"

namespace app {

struct Options {
    bool headless = false;
    std::string dataDir;                // empty: the player's data folder
    std::optional<int64_t> clock;       // wall clock start, seconds since the epoch
    std::optional<uint32_t> seed;       // random source seed
    std::string story;                  // a story file in place of the shipped one
    std::optional<state::Language> lang;  // the language to play in from now on, kept in the save
    bool watch = false;                 // the story is taken again whenever its file is saved
    std::string script;                 // a script file, or "-" for standard input
    std::string at;                     // a beat of the story's route to start at, on a fresh save
    bool testScene = false;             // the engine's own test scene instead of the game
    bool verbose = false;               // the game's trace on standard error (so does TMITTER_VERBOSE=1)
    bool help = false;
    eng::StoreFaults storeFaults;       // --fault, for the tests' headless runs only
};

// Reads argv; on a bad option returns nothing and sets *error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);
// The same options as arguments again (used to start the game anew on a restart), but --at and
// --lang: the store already stands at the beat and keeps the language.
std::vector<std::string> toArguments(const Options& o);
std::string usage();

// $XDG_DATA_HOME/tmitter, or ~/.local/share/tmitter.
std::string defaultDataDir();

// The desktop's locale for the texts it shows: LC_ALL, else LC_MESSAGES, else LANG; empty when
// none is set.
std::string desktopLocale();

}  // namespace app
