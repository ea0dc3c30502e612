/*
 * Turns the text of an XML property list into a tree of Values, and separately maps its elements
 * and keys to byte offsets. parsePlist has pugixml build a document, then a PlistReader descends
 * it recursively, each read function filling the slot its caller hands it. The first failure ends
 * the descent: every level returns false at once and leaves the path and the current element as
 * they were, so that the message and the offset name the right place. plistPlaces and plistKeys
 * parse the text again and share placesBelow, which reports no errors.
 */
#include "engine/plist.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/file_utils.hpp"
#include "engine/number_text.hpp"
#include "engine/xml_mistake.hpp"

namespace eng {

namespace {

constexpr size_t kMaxDepth = 256;  // far beyond any story file; keeps a broken file off the stack's end

// The four characters XML counts as white space, whatever the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The result is a view into the caller's text, which must outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool isText(pugi::xml_node n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

enum class Kind { String, Date, Data, Dict, Array, Integer, Real, True, False, Unknown };

// The first letter narrows the element name down, so a 2 MB story is not a long chain of strcmp.
Kind kindOf(const char* n) {
    // The first letter only picks the candidates; the whole name must still match, so "strings" is
    // Unknown.
    auto is = [n](const char* name) { return std::strcmp(n, name) == 0; };
    switch (n[0]) {
    case 's': return is("string") ? Kind::String : Kind::Unknown;
    case 'd': return is("dict") ? Kind::Dict : is("date") ? Kind::Date : is("data") ? Kind::Data : Kind::Unknown;
    case 'a': return is("array") ? Kind::Array : Kind::Unknown;
    case 'i': return is("integer") ? Kind::Integer : Kind::Unknown;
    case 'r': return is("real") ? Kind::Real : Kind::Unknown;
    case 't': return is("true") ? Kind::True : Kind::Unknown;
    case 'f': return is("false") ? Kind::False : Kind::Unknown;
    default: return Kind::Unknown;
    }
}

// Returns n itself when it is an element already, so loops must pass next_sibling() to move on.
// Text between elements is skipped, and a null node marks the end.
pugi::xml_node nextElement(pugi::xml_node n) {
    while (n && n.type() != pugi::node_element) n = n.next_sibling();
    return n;
}

// Walks the pugixml tree into Values, keeping the way from the root for error messages.
class PlistReader {
public:
    // rootName is borrowed from the pugixml document, which has to outlive the reader.
    explicit PlistReader(const char* rootName) : mRootName(rootName) {}
    bool read(pugi::xml_node node, Value& out);
    const std::string& error() const { return mError; }
    // The "<" of the element being read (pugixml counts from its name).
    size_t errorOffset() const { return mAt && mAt.offset_debug() > 0 ? size_t(mAt.offset_debug()) - 1 : std::string::npos; }

private:
    // One step of the way from the root. The key pointer is borrowed from the map being filled.
    struct Step {
        const char* key;  // null inside an array
        size_t index;
    };
    bool readString(pugi::xml_node node, Value& out);
    bool readData(pugi::xml_node node, Value& out);
    bool readDict(pugi::xml_node node, Value& out);
    bool readArray(pugi::xml_node node, Value& out);
    bool readInteger(pugi::xml_node node, Value& out);
    bool readReal(pugi::xml_node node, Value& out);
    bool readText(pugi::xml_node node, std::string& out);
    bool fail(const std::string& what);

    const char* mRootName;
    std::vector<Step> mPath;
    std::string mError;
    pugi::xml_node mAt;  // the element being read, where an error is
};

// The message is put together at once, while the maps whose keys mPath points to are still alive
// in the callers. A root dict with the steps "branch" and 2 gives dict["branch"][2]: and then the
// reason.
bool PlistReader::fail(const std::string& what) {
    std::string where = mRootName;
    for (const Step& s : mPath) {
        where += s.key ? "[\"" + std::string(s.key) + "\"]" : "[" + std::to_string(s.index) + "]";
    }
    mError = where + ": " + what;
    return false;
}

bool PlistReader::readText(pugi::xml_node node, std::string& out) {
    pugi::xml_node c = node.first_child();
    // The usual case, one piece of text, needs a single copy. Otherwise the pieces are joined, so
    // text broken up by CDATA sections or comments comes out whole, and an element with no
    // children gives an empty string.
    if (c && !c.next_sibling() && isText(c)) {
        out = c.value();
        return true;
    }
    out.clear();
    for (; c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element)
            return fail("element <" + std::string(c.name()) + "> inside <" + node.name() + ">");
        if (isText(c)) out += c.value();
    }
    return true;
}

bool PlistReader::read(pugi::xml_node node, Value& out) {
    mAt = node;
    // The path has one step per level. The root is read with 0 steps, so an element 256 levels
    // down still passes and one at level 257 fails before the recursion goes on.
    if (mPath.size() > kMaxDepth) return fail("nested too deeply");
    switch (kindOf(node.name())) {
    case Kind::String:
    // A date stays the text it was written as.
    case Kind::Date: return readString(node, out);
    case Kind::Data: return readData(node, out);
    case Kind::Dict: return readDict(node, out);
    case Kind::Array: return readArray(node, out);
    case Kind::Integer: return readInteger(node, out);
    case Kind::Real: return readReal(node, out);
    case Kind::True: out = Value(true); return true;
    case Kind::False: out = Value(false); return true;
    case Kind::Unknown: break;
    }
    return fail("unknown element <" + std::string(node.name()) + ">");
}

bool PlistReader::readString(pugi::xml_node node, Value& out) {
    std::string s;
    if (!readText(node, s)) return false;
    out = Value(std::move(s));
    return true;
}

// Base64 is kept as text; the line breaks that writers put into it are not part of it.
bool PlistReader::readData(pugi::xml_node node, Value& out) {
    std::string s;
    if (!readText(node, s)) return false;
    // Spaces and tabs go too, wherever they stand. Whether the rest is valid Base64 is not
    // checked.
    std::erase_if(s, isSpace);
    out = Value(std::move(s));
    return true;
}

bool PlistReader::readDict(pugi::xml_node node, Value& out) {
    // Filled locally and moved into out only when every pair has been read, so a failure leaves
    // out untouched.
    ValueMap map;
    for (pugi::xml_node k = nextElement(node.first_child()); k; k = nextElement(k.next_sibling())) {
        if (std::strcmp(k.name(), "key") != 0) return fail("<" + std::string(k.name()) + "> where a <key> belongs");
        std::string key;
        // A broken key is then reported at the key itself, not at the dict or the value read
        // before it.
        mAt = k;
        if (!readText(k, key)) return false;
        // Writers sort the keys, so the end is the right place almost always; a repeated key: the last wins.
        auto slot = map.try_emplace(map.end(), std::move(key));
        // The path takes the map's own copy of the key, because the local one has been moved from.
        // It is pushed before the value is looked for, so that "key without value" names the key.
        mPath.push_back({slot->first.c_str(), 0});
        pugi::xml_node v = nextElement(k.next_sibling());
        // Two keys in a row mean that the first has no value; the second is not taken for one.
        if (!v || std::strcmp(v.name(), "key") == 0) return fail("key without value");
        if (!read(v, slot->second)) return false;
        mPath.pop_back();
        // The loop's own step then goes on from the value to the next key.
        k = v;
    }
    out = Value(std::move(map));
    return true;
}

bool PlistReader::readArray(pugi::xml_node node, Value& out) {
    ValueArray array;
    for (pugi::xml_node c = nextElement(node.first_child()); c; c = nextElement(c.next_sibling())) {
        // The size before the new slot is added is the element's index, counted from 0. The slot
        // is filled in place, and the array does not grow until that read has returned.
        mPath.push_back({nullptr, array.size()});
        array.emplace_back();
        if (!read(c, array.back())) return false;
        mPath.pop_back();
    }
    out = Value(std::move(array));
    return true;
}

// Surrounding spaces and one leading plus sign are removed first, because std::from_chars accepts
// neither: " +42 " is read as 42.
bool PlistReader::readInteger(pugi::xml_node node, Value& out) {
    std::string text;
    if (!readText(node, text)) return false;
    std::string_view s = trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) return fail("integer out of range: \"" + text + "\"");
    // The number must use up the whole text: "12abc" stops at the a and is refused, as is an empty
    // element.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return fail("not an integer: \"" + text + "\"");
    out = Value(v);
    return true;
}

bool PlistReader::readReal(pugi::xml_node node, Value& out) {
    std::string text;
    if (!readText(node, text)) return false;
    std::string_view s = trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    // readDouble judges the whole of the trimmed text, so leftover characters are refused as they
    // are for integers.
    if (!readDouble(s, v)) return fail("not a number: \"" + text + "\"");
    out = Value(v);
    return true;
}

}  // namespace

namespace {

// The order of the values follows the fields of PlistResult. The reason must not be empty, since
// ok() goes by that alone.
PlistResult failure(std::string why, size_t offset = std::string::npos, std::string path = "") {
    return {Value(), std::move(why), offset, std::move(path)};
}

}  // namespace

PlistResult parsePlist(const std::string& xml) {
    pugi::xml_document doc;
    // Keep a text of only spaces when it is all an element holds: <string> </string> is one space.
    pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) {
        // The more exact finding, with its own offset and path, goes first; pugixml's description
        // is used when there is none.
        if (std::optional<XmlMistake> m = findXmlMistake(xml)) return failure("not XML: " + m->what, m->offset, m->path);
        return failure("not XML: " + std::string(parsed.description()), size_t(parsed.offset));
    }
    pugi::xml_node plist = doc.document_element();
    if (!plist || std::strcmp(plist.name(), "plist") != 0) return failure("no <plist> root element");
    // Only the first element inside <plist> is read; any after it are ignored.
    pugi::xml_node root = nextElement(plist.first_child());
    if (!root) return failure("<plist> holds no root element");
    PlistReader reader(root.name());
    PlistResult result;
    if (!reader.read(root, result.value)) return failure(reader.error(), reader.errorOffset());
    return result;
}

PlistResult readPlistFile(const std::string& path) {
    auto text = FileUtils::readFile(path);
    if (!text) return failure("cannot read " + path);
    PlistResult result = parsePlist(*text);
    // The file's name goes in front of the message; the offset still counts bytes of the file's
    // text.
    if (!result.ok()) result.error = path + ": " + result.error;
    return result;
}

TextPlace textPlaceAt(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    TextPlace place{1, 1};
    for (size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') place = {place.line + 1, 1};
        else if ((c & 0xC0) != 0x80) ++place.column;  // a continuation byte is part of the character before
    }
    return place;
}

namespace {

// An element's offset is that of its name; the place an author looks at is its "<".
size_t elementStart(pugi::xml_node n, const std::string& xml) {
    // Without a known offset pugixml gives -1, which turns into npos here, fails the range test
    // and is returned as it is.
    size_t at = size_t(n.offset_debug());
    return at > 0 && at <= xml.size() && xml[at - 1] == '<' ? at - 1 : at;
}

// Fills `out` (when given) with every element's place and `keys` (when given) with every key.
void placesBelow(pugi::xml_node node, const std::string& path, const std::string& xml, PlistPlaces* out,
                 size_t depth, std::vector<PlistKey>* keys) {
    // The same limit as the reader's, but here what lies deeper is just left out.
    if (depth > kMaxDepth) return;
    if (std::strcmp(node.name(), "array") == 0) {
        size_t i = 0;
        for (pugi::xml_node c = nextElement(node.first_child()); c; c = nextElement(c.next_sibling()), ++i) {
            std::string p = path + "[" + std::to_string(i) + "]";
            if (out) (*out)[p] = elementStart(c, xml);
            placesBelow(c, p, xml, out, depth + 1, keys);
        }
    } else if (std::strcmp(node.name(), "dict") == 0) {
        for (pugi::xml_node k = nextElement(node.first_child()); k; k = nextElement(k.next_sibling())) {
            pugi::xml_node v = nextElement(k.next_sibling());
            std::string quoted = "\"" + std::string(k.child_value()) + "\"";
            std::string p = path.empty() ? quoted : path + "[" + quoted + "]";
            if (out) (*out)[p] = elementStart(k, xml);  // a key written twice: the last, whose value the map keeps
            // Added before the value is walked, which keeps the order of the text: a key, the keys
            // inside its value, then the next key.
            if (keys) keys->push_back({path, k.child_value(), elementStart(k, xml)});
            // A last key without a value has been recorded by now; only the descent is skipped.
            if (!v) break;
            placesBelow(v, p, xml, out, depth + 1, keys);
            k = v;
        }
    }
}

}  // namespace

namespace {

void walkPlist(const std::string& xml, PlistPlaces* places, std::vector<PlistKey>* keys) {
    pugi::xml_document doc;
    // The same options as in parsePlist, so that keys made of spaces read the same in both.
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single)) return;
    pugi::xml_node root = nextElement(doc.document_element().first_child());
    if (!root) return;
    // placesBelow records only what is inside a node, so the root is entered here.
    if (places) (*places)[""] = elementStart(root, xml);
    placesBelow(root, "", xml, places, 0, keys);
}

}  // namespace

PlistPlaces plistPlaces(const std::string& xml) {
    PlistPlaces places;
    walkPlist(xml, &places, nullptr);
    return places;
}

std::vector<PlistKey> plistKeys(const std::string& xml) {
    std::vector<PlistKey> keys;
    walkPlist(xml, nullptr, &keys);
    return keys;
}

}  // namespace eng
