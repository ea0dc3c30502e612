// Opening the save: a save that cannot be used is moved aside and reported, never lost.
#pragma once
#include <memory>
#include <string>

#include "engine/sqlite_store.hpp"
#include "engine/store.hpp"

namespace app {

// The save in dir ("save.db"). When it cannot be reached, a save in memory, and the player is told
// that this run is not kept; null only when not even that can be had.
// A test run passes the faults it wants to see the save survive.
std::unique_ptr<eng::Store> openStore(const std::string& dir, const eng::StoreFaults& faults = {});

}  // namespace app
