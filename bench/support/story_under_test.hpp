// The story the benchmarks load: the shipped "res/settings.plist" when there is one, otherwise a
// generated story of the same shape and about 2 MB, written once per run into a scratch folder.
#pragma once
#include <string>

namespace bench {

class StoryUnderTest {
public:
    static const std::string& path();
    static const std::string& label();  // which story and its size, for the benchmark's output
    static void use();                  // the game's "settings.plist" resolves to it from now on
};

}  // namespace bench
