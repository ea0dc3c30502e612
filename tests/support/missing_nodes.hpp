// Every test fails on a node, button or layout the code asks for and does not find
// (eng::requireNode and its kin): a layout and the code that reads it must agree. A test that
// wants to see the game survive a broken layout says so with an ExpectMissingNodes in its scope.
#pragma once
#include <cstddef>

namespace tmtest {

class ExpectMissingNodes {
public:
    ExpectMissingNodes();
    ~ExpectMissingNodes();
    ExpectMissingNodes(const ExpectMissingNodes&) = delete;
    ExpectMissingNodes& operator=(const ExpectMissingNodes&) = delete;
    size_t seen() const;  // misses since it was made

private:
    size_t mBefore;
};

}  // namespace tmtest
