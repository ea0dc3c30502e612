// Drawing a Graphviz file as a PNG picture with Debian's `dot` (package graphviz), run as a child
// process with its own argument vector, never through a shell.
#pragma once
#include <string>

namespace story_tool {

// Runs `dot -Tpng DOTFILE -o PNGFILE`; false with the reason when dot is missing or fails.
bool renderPng(const std::string& dotFile, const std::string& pngFile, std::string& why);

}  // namespace story_tool
