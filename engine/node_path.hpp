// Finding a node of a layout by a path of names, "bg/spriteDialog/btnClose". Each step takes a direct
// child of that name if there is one, else the first node of that name deeper down (depth first), so
// a single name finds a node anywhere and a longer path tells same-named nodes apart.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/node.hpp"

namespace eng {

// Where in the code a lookup was made, filled in with the caller's file and line when left out.
// (std::source_location is not in every compiler the game is built with: the fuzz targets' clang.)
struct CodePlace {
    const char* file;
    int line;
    CodePlace(const char* f = __builtin_FILE(), int l = __builtin_LINE()) : file(f), line(l) {}
};

// The root itself for an empty path or "."; null when a step finds nothing.
NodePtr findNodeByPath(const NodePtr& root, const std::string& path);

// A node, button or layout the code cannot do without. A miss is a fault of a layout file or of
// the code asking: it is logged once per name and place ("missing node \"btnClose\" in
// \"DialogEnd\" (frame/dialogs.cpp:96)"), counted, and told to the miss hook every time; the
// caller still gets null and carries on without the part.
NodePtr requireNode(const NodePtr& root, const std::string& path,
                    CodePlace where = {});
class Button;
std::shared_ptr<Button> requireButton(const NodePtr& root, const std::string& path,
                                      CodePlace where = {});
// The root of a layout file (LayoutLoader::load); a file that is missing or broken is a miss.
NodePtr requireLayout(const std::string& file, CodePlace where = {});

// How many lookups have missed in this process.
size_t missingNodeCount();
// Told of every miss, with the line that was logged (the tests turn it into a failure).
void setMissingNodeHook(std::function<void(const std::string&)> hook);

}  // namespace eng
