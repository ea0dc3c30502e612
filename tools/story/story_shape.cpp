/*
 * Walks two value trees side by side and lists where they differ in anything but wording.
 * shapeDifferences starts a Comparer at the root with an empty path; compare picks a rule by type,
 * and compareArrays and compareMaps call it again for the children both sides have, with a longer
 * path. Differences gather in found in walk order, and the walk goes on after one, except below a
 * pair of different types.
 */
#include "tools/story/story_shape.hpp"

#include <cstdio>

namespace story_tool {

namespace {

// Members whose strings name a file rather than say something: the same in every edition.
bool namesAFile(const std::string& key) { return key == "image"; }

// The "%s" a text holds: the game fills each, so every edition of a format holds as many.
size_t formats(const std::string& text) {
    size_t n = 0;
    // Resumes two characters past a match, so "%s and %s" gives 2; a "%d" is not counted.
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++n;
    return n;
}

std::string formatsOf(const std::string& text) { return "a text with " + std::to_string(formats(text)) + " %s"; }

// Numbers and flags come back as their value, because compare tells them apart by this string
// alone.
std::string kindOf(const eng::Value& v) {
    switch (v.type()) {
    case eng::Value::Type::Null: return "nothing";
    case eng::Value::Type::Bool: return v.asBool() ? "true" : "false";
    case eng::Value::Type::Int: return std::to_string(v.asInt64());
    case eng::Value::Type::Double: {
        char text[32];
        // Six significant digits, so 0.1 and 0.10000001 count as equal.
        std::snprintf(text, sizeof text, "%g", v.asDouble());
        return text;
    }
    case eng::Value::Type::String: return "a text";
    case eng::Value::Type::Array: return std::to_string(v.size()) + (v.size() == 1 ? " entry" : " entries");
    case eng::Value::Type::Map: return "a map";
    }
    return "";
}

std::string member(const std::string& path, const std::string& key) {
    return path.empty() ? "\"" + key + "\"" : path + "[\"" + key + "\"]";
}

class Comparer {
public:
    std::vector<ShapeDifference> found;

    void compare(const eng::Value& a, const eng::Value& b, const std::string& path, const std::string& key) {
        // Must come first: the cases below read b as a's type. Int 2 against Double 2.0 differs
        // here, with "2" shown on both sides.
        if (a.type() != b.type()) return differ(path, kindOf(a), kindOf(b));
        switch (a.type()) {
        case eng::Value::Type::String:
            // Array entries arrive with an empty key, so their strings are compared by "%s" count
            // only.
            if (namesAFile(key) && a.asString() != b.asString())
                differ(path, "\"" + a.asString() + "\"", "\"" + b.asString() + "\"");
            else if (formats(a.asString()) != formats(b.asString()))
                differ(path, formatsOf(a.asString()), formatsOf(b.asString()));
            return;
        case eng::Value::Type::Array: return compareArrays(a, b, path);
        case eng::Value::Type::Map: return compareMaps(a, b, path);
        default:
            if (kindOf(a) != kindOf(b)) differ(path, kindOf(a), kindOf(b));
        }
    }

private:
    void differ(const std::string& path, std::string a, std::string b) { found.push_back({path, std::move(a), std::move(b)}); }

    void compareArrays(const eng::Value& a, const eng::Value& b, const std::string& path) {
        if (a.size() != b.size())
            differ(path, kindOf(a), kindOf(b));
        // With 3 entries against 5, the length is reported once and entries 0 to 2 are still
        // compared.
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) compare(a[i], b[i], path + "[" + std::to_string(i) + "]", "");
    }

    void compareMaps(const eng::Value& a, const eng::Value& b, const std::string& path) {
        for (const auto& [key, value] : a.asMap()) {
            if (!b.has(key)) differ(member(path, key), kindOf(value), "nothing");
            else compare(value, b[key], member(path, key), key);
        }
        // Shared keys were compared above, so this pass adds only b's extra ones.
        for (const auto& [key, value] : b.asMap())
            if (!a.has(key)) differ(member(path, key), "nothing", kindOf(value));
    }
};

}  // namespace

std::vector<ShapeDifference> shapeDifferences(const eng::Value& a, const eng::Value& b) {
    Comparer c;
    c.compare(a, b, "", "");
    return c.found;
}

}  // namespace story_tool
