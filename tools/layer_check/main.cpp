// The build's layer check: every include of a folder of the tree ("state/keys.hpp") must run down
// the layers, to the folder itself or one it reaches through the folders it uses.
//   layer_check SOURCE_ROOT LAYERS_FILE ALLOWANCE_FILE
// LAYERS_FILE has a line "folder: used folders…" per library (written by cmake/tm_library.cmake);
// ALLOWANCE_FILE lists "file -> include" lines still accepted for now. Exit 1 on any refusal.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Layers = std::map<std::string, std::set<std::string>>;  // folder -> folders it may include

Layers readLayers(const fs::path& file) {
    Layers layers;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string folder = line.substr(0, colon);
        std::istringstream words(line.substr(colon + 1));
        auto& allowed = layers[folder];
        allowed.insert(folder);
        for (std::string w; words >> w;) allowed.insert(w);
    }
    return layers;
}

// "file -> include" lines; comments, blank lines and "link" lines are not includes.
std::set<std::string> readAllowance(const fs::path& file) {
    std::set<std::string> allowed;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (line.empty() || line[0] == '#' || line.rfind("link ", 0) == 0) continue;
        allowed.insert(line);
    }
    return allowed;
}

// The names of the tree's own top folders: an include of one of them is ours to judge.
std::set<std::string> treeFolders(const fs::path& root) {
    std::set<std::string> folders;
    for (auto& entry : fs::directory_iterator(root))
        if (entry.is_directory()) folders.insert(entry.path().filename().string());
    return folders;
}

std::string listOf(const std::set<std::string>& folders) {
    std::string text;
    for (auto& f : folders) text += (text.empty() ? "" : ", ") + f + "/";
    return text;
}

struct Check {
    const Layers& layers;
    const std::set<std::string>& ours;
    const std::set<std::string>& allowance;
    std::set<std::string> used;  // the allowance lines that were needed
    int refused = 0;

    void file(const fs::path& root, const fs::path& path, const std::string& folder) {
        static const std::regex include(R"(^\s*#\s*include\s*["<](([A-Za-z0-9_]+)/[^">]*)[">])");
        std::string name = fs::relative(path, root).generic_string();
        std::ifstream in(path);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            std::string target = m[1], top = m[2];
            if (!ours.count(top) || layers.at(folder).count(top)) continue;
            std::string entry = name + " -> " + target;
            if (allowance.count(entry)) {
                used.insert(entry);
                continue;
            }
            std::printf("%s:%d: #include \"%s\" runs up the layers: %s/ may include only %s\n", name.c_str(), number,
                        target.c_str(), folder.c_str(), listOf(layers.at(folder)).c_str());
            ++refused;
        }
    }
};

bool isSource(const fs::path& p) {
    auto ext = p.extension();
    return ext == ".cpp" || ext == ".hpp" || ext == ".h";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: layer_check SOURCE_ROOT LAYERS_FILE ALLOWANCE_FILE\n");
        return 2;
    }
    fs::path root = argv[1];
    Layers layers = readLayers(argv[2]);
    std::set<std::string> allowance = readAllowance(argv[3]);
    std::set<std::string> ours = treeFolders(root);
    Check check{layers, ours, allowance, {}, 0};
    for (auto& [folder, allowed] : layers) {
        if (!fs::is_directory(root / folder)) continue;
        for (auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && isSource(entry.path())) check.file(root, entry.path(), folder);
    }
    for (auto& entry : allowance)
        if (!check.used.count(entry)) std::printf("layer_check: no longer needed, strike it: %s\n", entry.c_str());
    if (check.refused) {
        std::printf("layer_check: %d include(s) run up the layers\n", check.refused);
        return 1;
    }
    return 0;
}
