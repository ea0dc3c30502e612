// Sections: layouts · property lists.
#include "tools/resource_check/file_scanner.hpp"

#include <nlohmann/json.hpp>

#include "engine/plist.hpp"

namespace rescheck {

namespace {

using json = nlohmann::json;

bool endsWith(const std::string& s, const std::string& tail) {
    // The sizes are compared first because they are unsigned: with a tail longer than the string,
    // the subtraction would wrap to a huge offset.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// ---- layouts

const char* const kPictureKeys[] = {"picture", "normal", "pressed", "disabled", "background"};

// Walks the node tree depth first and appends to `out`, a parent's wants before its children's.
// `path` is empty only for the root; below it each name is joined on, so a child btnRetry of
// DialogEnd is reported as DialogEnd/btnRetry.
void nodeWants(const std::string& file, const json& node, const std::string& path, std::vector<Want>& out) {
    if (!node.is_object()) return;
    std::string here = path.empty() ? node.value("name", std::string("root")) : path + "/" + node.value("name", std::string("?"));
    // Each key is tested with contains() before it is read, since [] with an absent key is
    // undefined on a const json. An empty picture name asks for nothing.
    for (const char* key : kPictureKeys)
        if (node.contains(key) && node[key].is_string() && !node[key].get<std::string>().empty())
            out.push_back({node[key].get<std::string>(), Kind::Picture, file + ": " + here + " " + key});
    if (node.contains("file") && node["file"].is_string()) out.push_back({node["file"].get<std::string>(), Kind::File, file + ": " + here + " file"});
    // For these wants the name field carries the text itself, not the name of a resource.
    for (const char* key : {"text", "title", "placeholder"})
        if (node.contains(key) && node[key].is_string()) out.push_back({node[key].get<std::string>(), Kind::Words, file + ": " + here + " " + key});
    // Only names ending in .fnt become wants; a font given in another form is passed over without
    // a message.
    for (const char* key : {"font", "titleFont"})
        if (node.contains(key) && node[key].is_string() && endsWith(node[key].get<std::string>(), ".fnt"))
            out.push_back({node[key].get<std::string>(), Kind::File, file + ": " + here + " " + key});
    if (node.contains("children") && node["children"].is_array())
        for (const auto& child : node["children"]) nodeWants(file, child, here, out);
}

// Only tracks that animate spriteFrame name pictures, one in each key's string value. Tracks for
// other properties, and keys of another shape, are skipped silently, so a layout without usable
// tracks adds nothing.
void timelineWants(const std::string& file, const json& timeline, std::vector<Want>& out) {
    if (!timeline.is_object() || !timeline.contains("tracks") || !timeline["tracks"].is_array()) return;
    for (const auto& track : timeline["tracks"]) {
        if (!track.is_object() || track.value("property", std::string()) != "spriteFrame" || !track.contains("frames")) continue;
        for (const auto& key : track["frames"])
            if (key.is_object() && key.contains("value") && key["value"].is_string())
                out.push_back({key["value"].get<std::string>(), Kind::Picture,
                               file + ": timeline " + track.value("node", std::string()) + " spriteFrame"});
    }
}

// ---- property lists

eng::Value readPropertyList(const std::string& text, std::string* error) {
    // The first character that is not blank picks the reader: a brace means JSON, while anything
    // else, empty text included, goes to the plist parser.
    auto start = text.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && text[start] == '{') {  // particle files may be JSON
        // With exceptions turned off, bad JSON comes back as a discarded value, which has to be
        // tested before any other use.
        auto j = json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            *error = "not JSON";
            return {};
        }
        // Only the texture is carried over, under the same key a plist uses, so propertyListWants
        // can treat both forms alike.
        eng::ValueMap m;
        if (j.contains("texture") && j["texture"].is_string()) m["texture"] = j["texture"].get<std::string>();
        return eng::Value(m);
    }
    auto parsed = eng::parsePlist(text);
    // The error is written only on failure and never cleared here, so the caller must pass it in
    // empty.
    if (!parsed.ok()) *error = parsed.error;
    return parsed.value;
}

}  // namespace

namespace {
// Lists a parent before its children and keeps duplicates. A node without a name adds nothing, but
// its children are still visited.
void collectNames(const json& node, std::vector<std::string>& out) {
    if (!node.is_object()) return;
    if (node.contains("name") && node["name"].is_string()) out.push_back(node["name"].get<std::string>());
    if (node.contains("children") && node["children"].is_array())
        for (const auto& c : node["children"]) collectNames(c, out);
}
}  // namespace

std::vector<std::string> FileScanner::layoutNodeNames(const std::string& text) {
    std::vector<std::string> out;
    auto doc = json::parse(text, nullptr, false);
    // Text that does not parse gives an empty list and no message; layoutWants is the one that
    // reports it.
    if (!doc.is_discarded() && doc.is_object() && doc.contains("root")) collectNames(doc["root"], out);
    return out;
}

// Gathers the sheets first, then the node tree, then the timeline. The error is set only when the
// text is not a JSON object with a root; odd parts inside a readable layout are skipped instead.
std::vector<Want> FileScanner::layoutWants(const std::string& name, const std::string& text, std::string* error) {
    std::vector<Want> out;
    auto doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("root")) {
        *error = "not a layout file";
        return out;
    }
    if (doc.contains("sheets") && doc["sheets"].is_array())
        for (const auto& s : doc["sheets"])
            if (s.is_string()) out.push_back({s.get<std::string>(), Kind::File, name + ": sheets"});
    nodeWants(name, doc["root"], "", out);
    if (doc.contains("timeline")) timelineWants(name, doc["timeline"], out);
    return out;
}

namespace {
void collectButtons(const std::string& file, const json& node, const std::string& path, std::vector<LayoutButton>& out) {
    if (!node.is_object()) return;
    std::string here = path.empty() ? node.value("name", std::string("root")) : path + "/" + node.value("name", std::string("?"));
    // A button without a titleKey is left out here; its literal title, if it has one, is collected
    // by nodeWants.
    if (node.value("type", std::string()) == "Button" && node.contains("titleKey") && node["titleKey"].is_string()) {
        // Absent fields get defaults: the regular label font, size 0 and an empty picture name.
        LayoutButton b{file + ": " + here, node["titleKey"].get<std::string>(), node.value("titleFont", std::string("res/font.fnt")),
                       node.value("titleSize", 0.f), node.value("normal", std::string())};
        out.push_back(b);
    }
    // Children are searched whatever the node's type, so a button nested in another button is
    // found too.
    if (node.contains("children") && node["children"].is_array())
        for (const auto& c : node["children"]) collectButtons(file, c, here, out);
}
}  // namespace

std::vector<LayoutButton> FileScanner::layoutButtons(const std::string& name, const std::string& text) {
    std::vector<LayoutButton> out;
    auto doc = json::parse(text, nullptr, false);
    if (!doc.is_discarded() && doc.is_object() && doc.contains("root")) collectButtons(name, doc["root"], "", out);
    return out;
}

std::vector<Want> FileScanner::propertyListWants(const std::string& name, const std::string& text, std::string* error) {
    std::vector<Want> out;
    eng::Value v = readPropertyList(text, error);
    // An error left over from an earlier file would also stop here, so the string must be empty on
    // entry.
    if (!error->empty()) return out;
    // A frame with no file of its own adds no want.
    for (const auto& [frame, r] : v["frames"].asMap())
        if (r.has("file")) out.push_back({r["file"].asString(), Kind::File, name + ": frame " + frame});
    if (v["texture"].isString() && !v["texture"].asString().empty())
        out.push_back({v["texture"].asString(), Kind::Picture, name + ": texture"});
    return out;
}

std::vector<std::pair<std::string, std::string>> FileScanner::sheetFrames(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> frames;
    auto parsed = eng::parsePlist(text);
    // Keeps every frame, also those without a file, which propertyListWants drops. The text goes
    // straight to the plist parser, with no JSON branch.
    for (const auto& [frame, r] : parsed.value["frames"].asMap()) frames.emplace_back(frame, r["file"].asString());
    return frames;
}

}  // namespace rescheck
