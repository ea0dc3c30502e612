// Scripted-play text: any bytes split into lines without a crash, and every line comes out whole
// (a verb of no spaces, words of no spaces, the rest as written after the verb).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/script_runner.hpp"

namespace {

bool hasSpace(const std::string& s) { return s.find_first_of(" \t\r\n\v\f") != std::string::npos; }

void check(const app::ScriptLine& line, int& lastNumber) {
    if (line.number <= lastNumber || line.verb.empty() || hasSpace(line.verb) || line.verb[0] == '#') std::abort();
    lastNumber = line.number;
    for (const auto& w : line.words)
        if (w.empty() || hasSpace(w)) std::abort();
    if (line.words.empty() != line.rest.empty()) std::abort();
    if (!line.words.empty() && line.rest.rfind(line.words[0], 0) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int lastNumber = 0;
    for (const auto& line : app::ScriptRunner::parse(std::string(reinterpret_cast<const char*>(data), size)))
        check(line, lastNumber);
    return 0;
}
