/*
 * Loads a property list with pugixml and finds texts in it by path. lookup starts at the first
 * element inside plist and goes one level down per step, by key in a dict and by position in an
 * array. A step that finds nothing gives an empty node, which ends the walk with no value.
 */
#include "tools/asset_gen/story_texts.hpp"

#include <pugixml.hpp>

#include <cstdlib>
#include <sstream>

namespace assetgen {

namespace {

bool isElement(const pugi::xml_node& n) { return n.type() == pugi::node_element; }

pugi::xml_node dictValue(const pugi::xml_node& dict, const std::string& key) {
    for (auto n = dict.first_child(); n; n = n.next_sibling()) {
        // Keys and values are siblings in a dict, so the value is the next element after the
        // matching key. The first match wins.
        if (!isElement(n) || std::string(n.name()) != "key" || n.child_value() != key) continue;
        auto v = n.next_sibling();
        while (v && !isElement(v)) v = v.next_sibling();
        return v;
    }
    return {};
}

pugi::xml_node arrayItem(const pugi::xml_node& array, const std::string& step) {
    char* end = nullptr;
    long index = std::strtol(step.c_str(), &end, 10);
    if (step.empty() || *end != '\0' || index < 0) return {};
    for (auto n = array.first_child(); n; n = n.next_sibling()) {
        if (!isElement(n)) continue;
        // index counts down over elements only, so whitespace and comments between them do not
        // shift positions.
        if (index-- == 0) return n;
    }
    return {};
}

}  // namespace

StoryTexts::StoryTexts() : mDoc(std::make_unique<pugi::xml_document>()) {}
// Defined here because unique_ptr needs the complete xml_document type to delete it.
StoryTexts::~StoryTexts() = default;

bool StoryTexts::load(const std::filesystem::path& file, std::string* error) {
    auto result = mDoc->load_file(file.c_str());
    mLoaded = result && mDoc->child("plist");
    if (!mLoaded && error) *error = file.string() + ": " + (result ? "not a property list" : result.description());
    return mLoaded;
}

std::optional<std::string> StoryTexts::lookup(const std::string& path) const {
    if (!mLoaded) return std::nullopt;
    pugi::xml_node node = mDoc->child("plist").first_child();
    while (node && !isElement(node)) node = node.next_sibling();
    std::stringstream steps(path);
    for (std::string step; node && std::getline(steps, step, '/');) {
        std::string kind = node.name();
        node = kind == "dict" ? dictValue(node, step) : kind == "array" ? arrayItem(node, step) : pugi::xml_node{};
    }
    if (!node) return std::nullopt;
    std::string kind = node.name();
    // A path that stops at a dict or an array has no text of its own.
    if (kind != "string" && kind != "integer" && kind != "real") return std::nullopt;
    return std::string(node.child_value());
}

}  // namespace assetgen
