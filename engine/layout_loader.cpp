// Sections: the type registry · reading a file · building nodes · the public calls.
#include "engine/layout_loader.hpp"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/file_utils.hpp"
#include "engine/layout_node_types.hpp"
#include "engine/sprite.hpp"

namespace eng {

namespace {

// ---- the type registry

struct NodeType {
    LayoutLoader::Factory make;
    // Empty for a type that takes its children through plain Node::addChild.
    LayoutLoader::ChildAdder add;
};

// Filled on first use, whoever asks first. registerType comes through here too, so the built-in
// types are in place before a game type is stored, and a game type of the same name replaces the
// built-in one.
std::map<std::string, NodeType>& registry() {
    static std::map<std::string, NodeType> types;
    static bool filled = false;
    if (!filled) {
        filled = true;  // before filling: registering looks the registry up again
        registerBuiltinLayoutTypes();
    }
    return types;
}

// ---- reading a file

// A file read and checked once: its node tree and its timeline.
struct Document {
    nlohmann::json json;
    std::shared_ptr<const Timeline::Data> timeline;
};
using DocumentPtr = std::shared_ptr<const Document>;

// A document is never changed once it is here. Builders hold it through a shared pointer, so
// clearing the cache in the middle of a build does not take the tree away from them.
std::map<std::string, DocumentPtr> gCache;  // by full path
std::string gLastError;

// What passes here has a "root" key, which buildDocument relies on: it reads the key from const
// JSON, where a missing key is undefined behaviour. Whether the root is an object is left to
// buildNode.
DocumentPtr parseDocument(const std::string& text, const std::string& name) {
    auto doc = std::make_shared<Document>();
    try {
        doc->json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw PropertyError(name + ": not JSON: " + e.what());
    }
    if (!doc->json.is_object() || !doc->json.contains("root"))
        throw PropertyError(name + ": a layout should be an object with a \"root\" node");
    auto it = doc->json.find("timeline");
    // A layout without animations passes null JSON, so the timeline goes through the same call
    // either way.
    doc->timeline = Timeline::parse(it == doc->json.end() ? nlohmann::json() : *it, name);
    return doc;
}

// Two spellings that resolve to one full path share one entry. Only a document that parsed is
// stored, so a broken file is read again at the next call.
DocumentPtr readDocument(const std::string& file) {
    std::string path = FileUtils::get().fullPathFor(file);
    if (path.empty()) throw PropertyError(file + ": no such layout file");
    if (auto it = gCache.find(path); it != gCache.end()) return it->second;
    auto text = FileUtils::readFile(path);
    if (!text) throw PropertyError(file + ": cannot be read");
    auto doc = parseDocument(*text, file);
    gCache[path] = doc;
    return doc;
}

// ---- building nodes

struct Build {
    std::vector<std::string> files;  // the layout files being built, outermost first
};

NodePtr buildNode(const nlohmann::json& desc, const std::string& where, Build& b);

NodePtr buildDocument(const Document& doc, const std::string& name, Build& b) {
    // The list is a stack of the files still open, so a layout may be used twice side by side but
    // not inside itself. After a throw the name stays on it, which does no harm because the Build
    // ends with the failed load.
    if (std::find(b.files.begin(), b.files.end(), name) != b.files.end())
        throw PropertyError(name + ": the layout contains itself");
    b.files.push_back(name);
    // Sheets are loaded before the first node is made, so that factories can find their frames.
    // Entries that are not strings are skipped.
    if (auto* sheets = doc.json.contains("sheets") ? &doc.json["sheets"] : nullptr) {
        if (!sheets->is_array()) throw PropertyError(name + ": \"sheets\" should be a list of sprite sheets");
        for (auto& s : *sheets)
            if (s.is_string()) SpriteFrameCache::get().addSpriteFramesWithFile(s.get<std::string>());
    }
    NodePtr root = buildNode(doc.json["root"], name + ": root", b);
    b.files.pop_back();
    return root;
}

// Only properties present in the description are set; the rest keep what the factory gave them.
// For a nested layout these are set on the inner file's root and so override that root's own
// values.
void setCommonProperties(const PropertyReader& r, Node& n) {
    if (r.has("name")) n.setName(r.getString("name"));
    if (r.has("tag")) n.setTag(r.getInt("tag"));
    if (r.has("size")) n.setContentSize(r.getSize("size"));
    if (r.has("anchor")) n.setAnchorPoint(r.getVec2("anchor"));
    if (r.has("position")) n.setPosition(r.getVec2("position"));
    if (r.has("scale")) {
        Vec2 s = r.getVec2("scale");
        n.setScale(s.x, s.y);
    }
    if (r.has("rotation")) n.setRotation(r.getFloat("rotation"));
    // Clamped before the cast, which would wrap: 300 would become 44 instead of 255.
    if (r.has("opacity")) n.setOpacity(uint8_t(std::clamp(r.getInt("opacity"), 0, 255)));
    if (r.has("color")) n.setColor(r.getColor3("color"));
    if (r.has("visible")) n.setVisible(r.getBool("visible"));
    if (r.has("z")) n.setLocalZOrder(r.getInt("z"));
    if (r.has("cascadeOpacity")) n.setCascadeOpacityEnabled(r.getBool("cascadeOpacity"));
    if (r.has("cascadeColor")) n.setCascadeColorEnabled(r.getBool("cascadeColor"));
    if (r.has("clipping")) n.setClippingEnabled(r.getBool("clipping"));
}

NodePtr makeNode(const PropertyReader& r, Build& b) {
    std::string type = r.getString("type", "Node");
    // Handled before the registry is asked, so a type registered under this name is never used to
    // make a node.
    if (type == "Layout") {  // another layout file, built in place
        std::string file = r.getString("file");
        if (file.empty()) r.fail("file", "is missing");
        try {
            return buildDocument(*readDocument(file), file, b);
        } catch (const PropertyError& e) {  // say which node of the outer file wanted it
            // Each level puts its place in front, as in "outer.csb: root/panel: inner.csb: no such
            // layout file".
            throw PropertyError(r.where() + ": " + e.what());
        }
    }
    auto it = registry().find(type);
    if (it == registry().end()) throw PropertyError(r.where() + ": unknown node type \"" + type + "\"");
    NodePtr n = it->second.make(r);
    if (!n) throw PropertyError(r.where() + ": could not make the " + type);
    return n;
}

void addChildren(const PropertyReader& r, Node& parent, const std::string& where, Build& b) {
    auto* children = r.find("children");
    if (!children) return;
    if (!children->is_array()) r.fail("children", "should be a list of nodes");
    auto it = registry().find(r.getString("type", "Node"));
    // The pointer stays good while the children are built, even if a factory registers another
    // type: a std::map does not move its entries.
    const LayoutLoader::ChildAdder* add = it != registry().end() && it->second.add ? &it->second.add : nullptr;
    for (size_t i = 0; i < children->size(); ++i) {
        const auto& c = (*children)[i];
        // The name serves only the path in messages: a third child without one is reported as
        // "a.csb: root/#2".
        std::string name = c.is_object() && c.contains("name") && c["name"].is_string()
                               ? c["name"].get<std::string>()
                               : "#" + std::to_string(i);
        NodePtr child = buildNode(c, where + "/" + name, b);
        if (add) (*add)(parent, child);
        else parent.addChild(child);
    }
}

NodePtr buildNode(const nlohmann::json& desc, const std::string& where, Build& b) {
    if (!desc.is_object()) throw PropertyError(where + ": a node should be an object");
    PropertyReader r(desc, where);
    NodePtr n = makeNode(r, b);
    setCommonProperties(r, *n);
    addChildren(r, *n, where, b);
    // Must come last: the factory, the common properties and the children have each read their
    // keys by now, so what is left was used by none of them. It is logged and the node is still
    // built.
    for (auto& key : r.unreadKeys()) SDL_Log("%s: ignored property \"%s\"", where.c_str(), key.c_str());
    return n;
}

// The null it returns lets load and loadFromText fail in one statement.
NodePtr failed(const std::string& error) {
    gLastError = error;
    SDL_Log("layout %s", error.c_str());
    return nullptr;
}

}  // namespace

// ---- the public calls

NodePtr LayoutLoader::load(const std::string& file) {
    try {
        Build b;
        NodePtr root = buildDocument(*readDocument(file), file, b);
        gLastError.clear();
        return root;
    } catch (const std::exception& e) {  // PropertyError, and whatever a factory let slip
        return failed(e.what());
    }
}

// The text is not cached, but layouts nested in it are read from files as usual. The name also
// counts in the check for a layout that contains itself.
NodePtr LayoutLoader::loadFromText(const std::string& text, const std::string& name) {
    try {
        Build b;
        NodePtr root = buildDocument(*parseDocument(text, name), name, b);
        gLastError.clear();
        return root;
    } catch (const std::exception& e) {
        return failed(e.what());
    }
}

TimelinePtr LayoutLoader::loadTimeline(const std::string& file) {
    try {
        auto doc = readDocument(file);
        gLastError.clear();
        return Timeline::create(doc->timeline);
    } catch (const std::exception& e) {
        // Called for the log line and lastError only; its null is a node pointer, not a timeline.
        failed(e.what());
        return nullptr;
    }
}

const std::string& LayoutLoader::lastError() { return gLastError; }

void LayoutLoader::registerType(const std::string& type, Factory make, ChildAdder add) {
    registry()[type] = {std::move(make), std::move(add)};
}

bool LayoutLoader::hasType(const std::string& type) { return type == "Layout" || registry().count(type) > 0; }

void LayoutLoader::clearCache() { gCache.clear(); }

namespace {
LayoutLoader::TextLookup gTextLookup;
}

void LayoutLoader::setTextLookup(TextLookup lookup) { gTextLookup = std::move(lookup); }

// An empty function, also one set on purpose, gives the key back.
std::string LayoutLoader::lookUpText(const std::string& key) { return gTextLookup ? gTextLookup(key) : key; }

}  // namespace eng
