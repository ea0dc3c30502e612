// Finding a node of a layout by a path of names, "bg/spriteDialog/btnClose". Each step takes a direct
// child of that name if there is one, else the first node of that name deeper down (depth first), so
// a single name finds a node anywhere and a longer path tells same-named nodes apart.
#pragma once
#include <string>

#include "engine/node.hpp"

namespace eng {

// The root itself for an empty path or "."; null when a step finds nothing.
NodePtr findNodeByPath(const NodePtr& root, const std::string& path);

}  // namespace eng
