// Reading a fixture story and editing it in place, for tests that break one element at a time.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/plist.hpp"
#include "engine/value.hpp"

namespace tmtest {

inline eng::Value loadStory(const std::string& fixture) {
    eng::PlistResult r = eng::readPlistFile(std::string(TM_FIXTURES) + "/story/" + fixture);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value;
}

// A writable element deep inside a story: at(story, "branch", 2, 1, 0).
inline eng::Value& at(eng::Value& v) { return v; }
template <class... Rest>
eng::Value& at(eng::Value& v, int index, Rest... rest);
template <class... Rest>
eng::Value& at(eng::Value& v, const char* key, Rest... rest) {
    return at(v.mutableMap()[key], rest...);
}
template <class... Rest>
eng::Value& at(eng::Value& v, int index, Rest... rest) {
    return at(v.mutableArray().at(size_t(index)), rest...);
}

}  // namespace tmtest
