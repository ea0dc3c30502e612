// A story file of the shipped story's shape and about the size asked for: seven followers with
// feed stages, threads, choice sets, special, detail and end tmeets, mobs and promotion posts, in
// Japanese-like text. It passes the game's story check, so loading it runs every step the game
// runs on the real one. The same size always gives the same file.
#pragma once
#include <cstddef>
#include <string>

namespace bench {

class StoryMaker {
public:
    static std::string make(size_t bytes);                         // the property list's text
    static bool write(const std::string& path, size_t bytes);      // false when it cannot be written
};

}  // namespace bench
