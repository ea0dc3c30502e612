/*
 * Turns missing-node reports into test failures through a hook installed at static initialisation,
 * except while an ExpectMissingNodes lives. Nested ones add up in one shared counter, so the outer
 * still holds when the inner ends.
 */
#include "support/missing_nodes.hpp"

#include <gtest/gtest.h>

#include "engine/node_path.hpp"

namespace tmtest {

namespace {

int gExpecting = 0;

void failOnMiss(const std::string& line) {
    if (gExpecting == 0) ADD_FAILURE() << line;
}

// Set before any test runs.
const bool kInstalled = [] {
    eng::setMissingNodeHook(failOnMiss);
    return true;
}();

}  // namespace

ExpectMissingNodes::ExpectMissingNodes() : mBefore(eng::missingNodeCount()) { ++gExpecting; }
ExpectMissingNodes::~ExpectMissingNodes() { --gExpecting; }
size_t ExpectMissingNodes::seen() const { return eng::missingNodeCount() - mBefore; }

}  // namespace tmtest
