// Opening the save: a save that cannot be used is moved aside and reported, never lost.
#pragma once
#include <memory>
#include <string>

#include "engine/store.hpp"

namespace app {

// The save in dir ("save.db"); null (and a message on standard error) when it cannot be reached.
std::unique_ptr<eng::Store> openStore(const std::string& dir);

}  // namespace app
