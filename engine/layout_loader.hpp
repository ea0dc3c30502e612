// Layout files (".csb"): a tree of nodes made in the UI editor, written as JSON, with the timeline
// of its animations beside it. The format is described in docs/layout-format.md.
// A broken file never crashes the game: load() gives null, one log line, and lastError() says why.
#pragma once
#include <functional>
#include <string>

#include "engine/node.hpp"
#include "engine/property_reader.hpp"
#include "engine/timeline.hpp"

namespace eng {

class LayoutLoader {
public:
    // Makes a node of one type from its description. The loader then sets the properties every
    // node has (name, position, size...) and adds the children. A bad property throws PropertyError
    // (the reader's getters do that).
    using Factory = std::function<NodePtr(const PropertyReader& props)>;
    // Puts a loaded child into a node of that type (a scroll view keeps them in its inner container).
    using ChildAdder = std::function<void(Node& parent, NodePtr child)>;

    static NodePtr load(const std::string& file);  // the root node; null when missing or broken
    // The same from the text of a layout; name stands for the file in messages.
    static NodePtr loadFromText(const std::string& text, const std::string& name);
    // A fresh playhead over the file's animations (an empty timeline when it has none); null when
    // the file is missing or broken. Run it on the root loaded from the same file.
    static TimelinePtr loadTimeline(const std::string& file);
    static const std::string& lastError();  // why the last load failed; empty after a success

    static void registerType(const std::string& type, Factory make, ChildAdder add = {});
    // Where a layout's "textKey", "titleKey" and "placeholderKey" find their words: the game's
    // table of texts, so that a layout names its words and holds none of one language.
    using TextLookup = std::function<std::string(const std::string& key)>;
    static void setTextLookup(TextLookup lookup);
    static std::string lookUpText(const std::string& key);  // the key itself while no lookup is set
    static bool hasType(const std::string& type);
    static void clearCache();  // files are read once; tests that rewrite one call this
};

}  // namespace eng
