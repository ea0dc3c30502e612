/*
 * Finds nodes by slash-separated names and keeps account of lookups that failed. findNodeByPath
 * reports nothing; the require functions pass a null result to miss(), which counts it, logs it if
 * new and calls the hook. Count, logged set and hook share one static object and its mutex.
 */
#include "engine/node_path.hpp"

#include <mutex>
#include <set>
#include <utility>

#include "engine/layout_loader.hpp"
#include "engine/log.hpp"
#include "engine/ui_button.hpp"

namespace eng {

NodePtr findNodeByPath(const NodePtr& root, const std::string& path) {
    if (path.empty() || path == ".") return root;
    NodePtr at = root;
    size_t begin = 0;
    // For "bg/btn", begin goes 0, 3, 7 and the loop ends past size 6. A null root never enters it.
    while (at && begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(begin, end - begin);
        if (!name.empty()) {  // "a//b" and a trailing "/" add no step
            // The choice is final: if a later step fails below this node, no other node of the
            // same name is tried.
            NodePtr next = at->getChildByName(name);
            at = next ? next : at->findDescendant(name);
        }
        begin = end + 1;
    }
    return at;
}

namespace {

struct Misses {
    std::mutex lock;
    std::set<std::pair<std::string, std::string>> logged;  // (what, where)
    size_t count = 0;
    std::function<void(const std::string&)> hook;
};

Misses& misses() {
    static Misses m;
    return m;
}

// "frame/dialogs.cpp:96": the file from the source folder on, and the line.
std::string placeOf(const CodePlace& where) {
    std::string file = where.file;
    for (const char* top : {"/engine/", "/host/", "/state/", "/logic/", "/services/", "/sound/", "/frame/",
                            "/screens/", "/story/", "/app/", "/script/", "/tests/"}) {
        // Folders are tried in the order listed and the first hit wins, at its last occurrence:
        // "/src/frame/dialogs.cpp" becomes "frame/dialogs.cpp". Without a hit the full path stays.
        size_t at = file.rfind(top);
        if (at != std::string::npos) {
            file = file.substr(at + 1);
            break;
        }
    }
    return file + ":" + std::to_string(where.line);
}

void miss(const std::string& what, const CodePlace& where) {
    std::string place = placeOf(where), line = what + " (" + place + ")";
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard guard(misses().lock);
        ++misses().count;
        if (misses().logged.emplace(what, place).second) log("%s", line.c_str());
        // Copied here and called after the lock is released, because a hook that calls
        // missingNodeCount() would otherwise lock the same mutex twice.
        hook = misses().hook;
    }
    if (hook) hook(line);
}

std::string nameOf(const NodePtr& root) { return root ? root->getName() : std::string(); }

}  // namespace

NodePtr requireNode(const NodePtr& root, const std::string& path, CodePlace where) {
    NodePtr found = findNodeByPath(root, path);
    if (!found) {
        std::string in = root ? " in \"" + nameOf(root) + "\"" : " (no parent to look in)";
        miss("missing node \"" + path + "\"" + in, where);
    }
    return found;
}

std::shared_ptr<Button> requireButton(const NodePtr& root, const std::string& path, CodePlace where) {
    // The caller's place is passed on; left out, the default would name this line. A missing node
    // is reported in there, so the check below reports only a node of another type.
    NodePtr found = requireNode(root, path, where);
    auto button = std::dynamic_pointer_cast<Button>(found);
    if (found && !button) miss("node \"" + path + "\" in \"" + nameOf(root) + "\" is no button", where);
    return button;
}

NodePtr requireLayout(const std::string& file, CodePlace where) {
    NodePtr root = LayoutLoader::load(file);
    if (!root) miss("missing layout \"" + file + "\": " + LayoutLoader::lastError(), where);
    return root;
}

size_t missingNodeCount() {
    std::lock_guard guard(misses().lock);
    return misses().count;
}

void setMissingNodeHook(std::function<void(const std::string&)> hook) {
    std::lock_guard guard(misses().lock);
    misses().hook = std::move(hook);
}

}  // namespace eng
