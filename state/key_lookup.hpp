// Finding a save key by its name, for the save editor of scripted play: its value as text, or its
// default when it was never written.
#pragma once
#include <optional>
#include <string>

#include "engine/store.hpp"

namespace state {

// Nothing when the name is neither a key of the game nor stored.
std::optional<std::string> describeKey(const eng::Store& store, const std::string& name);

}  // namespace state
