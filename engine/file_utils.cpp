/*
 * Turns resource names into paths and reads whole files. One shared instance holds the folder list
 * and the name replacements. readText resolves a name through fullPathFor, which tries
 * replacements, then absolute names, then the folders, and hands the path to readFile. No result
 * is cached, so a changed folder or replacement counts from the next lookup.
 */
#include "engine/file_utils.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace eng {

namespace {

bool fileExists(const std::string& path) {
    std::error_code ec;
    // With an error_code, a check that fails counts as a missing file instead of throwing.
    return !path.empty() && std::filesystem::exists(path, ec);
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

FileUtils& FileUtils::get() {
    static FileUtils f;
    return f;
}

void FileUtils::addSearchPath(const std::string& dir, bool front) {
    mPaths.insert(front ? mPaths.begin() : mPaths.end(), dir);
}

void FileUtils::clearSearchPaths() { mPaths.clear(); }

// An overridden name resolves only to its replacement: a missing test story must not fall back to
// the shipped one.
std::string FileUtils::fullPathFor(const std::string& name) const {
    auto o = std::find_if(mOverrides.begin(), mOverrides.end(), [&](const auto& p) { return p.first == name; });
    if (o != mOverrides.end()) return fileExists(o->second) ? o->second : std::string();
    if (name.empty()) return {};
    if (name.front() == '/') return fileExists(name) ? name : std::string();
    for (const auto& dir : mPaths) {
        std::string full = join(dir, name);
        if (fileExists(full)) return full;
    }
    return {};
}

std::optional<std::string> FileUtils::readText(const std::string& name) const {
    std::string path = fullPathFor(name);
    if (path.empty()) return std::nullopt;
    return readFile(path);
}

std::optional<std::string> FileUtils::readFile(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);  // fails on folders too
    if (ec) return std::nullopt;
    std::string text(size, '\0');
    std::ifstream in(path, std::ios::binary);
    // A file that shrank after its size was taken fails here, so a partial text is not returned;
    // an empty file gives an empty string, not none.
    if (!in.read(text.data(), std::streamsize(size))) return std::nullopt;
    return text;
}

void FileUtils::setOverride(const std::string& name, const std::string& path) {
    // Erasing first keeps one entry per name, so the newest replacement wins.
    std::erase_if(mOverrides, [&](const auto& p) { return p.first == name; });
    if (!path.empty()) mOverrides.emplace_back(name, path);
}

}  // namespace eng
