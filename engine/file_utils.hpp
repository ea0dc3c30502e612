// Resource lookup: a list of folders searched in order for a relative resource name.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& get();

    void addSearchPath(const std::string& dir, bool front = false);
    void clearSearchPaths();
    const std::vector<std::string>& searchPaths() const { return mPaths; }

    // The full path of a resource ("res/font.fnt"); absolute paths pass through if they exist.
    // Empty when no search folder has it.
    std::string fullPathFor(const std::string& name) const;
    std::optional<std::string> readText(const std::string& name) const;  // the whole file; none when missing
    static std::optional<std::string> readFile(const std::string& path);  // the whole file at a path
    bool exists(const std::string& name) const { return !fullPathFor(name).empty(); }

    // Replaces one resource name by another file (a test story in place of the shipped one); the
    // name then resolves only to that file. An empty path removes the replacement.
    void setOverride(const std::string& name, const std::string& path);

private:
    std::vector<std::string> mPaths;
    std::vector<std::pair<std::string, std::string>> mOverrides;
};

}  // namespace eng
