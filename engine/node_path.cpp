#include "engine/node_path.hpp"

namespace eng {

NodePtr findNodeByPath(const NodePtr& root, const std::string& path) {
    if (path.empty() || path == ".") return root;
    NodePtr at = root;
    size_t begin = 0;
    while (at && begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(begin, end - begin);
        if (!name.empty()) {  // "a//b" and a trailing "/" add no step
            NodePtr next = at->getChildByName(name);
            at = next ? next : at->findDescendant(name);
        }
        begin = end + 1;
    }
    return at;
}

}  // namespace eng
