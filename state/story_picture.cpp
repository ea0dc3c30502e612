/*
 * Tests a picture name one slash-separated part at a time, so "a/../b" is refused but "a..b"
 * passes, before prefixing the folder.
 */
#include "state/story_picture.hpp"

namespace state {

bool staysInPictureFolder(const std::string& name) {
    if (name.empty()) return true;
    // The explicit length keeps the NUL in the searched set.
    if (name[0] == '/' || name.find_first_of(std::string("\\\0", 2)) != std::string::npos) return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::string storyPictureFile(const std::string& name) {
    return staysInPictureFolder(name) ? "jpg/" + name : std::string();
}

}  // namespace state
