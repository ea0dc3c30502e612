/*
 * Turns the text of a sheet into a list of overlay items in one pass. parse cuts each line into
 * key and value, apply starts items and sets what both kinds share, and applyText takes the keys
 * of text items alone. A setting goes to the last item in mItems, so the order of lines matters. A
 * refused line yields a reason, which parse prefixes with the line's number before it stops.
 */
#include "tools/asset_gen/overlay_sheet.hpp"

#include <cmath>
#include <cstdlib>

namespace assetgen {

namespace {

// Drops outer blanks only; inner ones stay. With \r in the set, files with CRLF line ends read the
// same as others.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The whole value must be a number: strtof stops at the "p" of "12px", so *end is not the
// terminator and the value is refused. It also accepts "inf" and "nan", hence the isfinite test.
// out changes only on success. With positive set, 0 is refused too, so a sheet cannot write the 0
// that stands for "unset" in wrap or lineHeight.
bool readNumber(const std::string& v, float& out, bool positive, std::string* why) {
    char* end = nullptr;
    float f = std::strtof(v.c_str(), &end);
    if (v.empty() || *end != '\0' || !std::isfinite(f) || (positive && f <= 0)) {
        *why = "\"" + v + "\" is not " + (positive ? "a number above 0" : "a number");
        return false;
    }
    out = f;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Matches the exact spelling, case included. The message lists the names from the same table, so a
// new choice shows up there by itself.
template <typename T, size_t N>
bool readChoice(const std::string& v, const std::pair<const char*, T> (&choices)[N], T& out, std::string* why) {
    for (auto& [name, value] : choices)
        if (v == name) {
            out = value;
            return true;
        }
    *why = "\"" + v + "\" is not one of";
    for (auto& c : choices) *why += std::string(" ") + c.first;
    return false;
}

}  // namespace

std::optional<Rgba> OverlaySheet::colorOf(const std::string& hex) {
    if (hex.empty() || hex[0] != '#') return std::nullopt;
    std::string d = hex.substr(1);
    // The short form doubles each digit: "#2af" becomes "22aaff", which reads as 34, 170, 255.
    if (d.size() == 3) d = std::string{d[0], d[0], d[1], d[1], d[2], d[2]};
    if (d.size() != 6 && d.size() != 8) return std::nullopt;
    // Alpha starts at 255 and is overwritten only when there are eight digits.
    uint8_t parts[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < d.size(); i += 2) {
        int hi = hexDigit(d[i]), lo = hexDigit(d[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        parts[i / 2] = uint8_t(hi * 16 + lo);
    }
    return Rgba{parts[0], parts[1], parts[2], parts[3]};
}

std::string OverlaySheet::unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both characters of an escape are consumed together, so an escaped backslash followed by
        // n gives a backslash and an n, not a line break. A backslash before anything else, or at
        // the very end, stays as written.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
            out += text[++i] == 'n' ? '\n' : '\\';
            continue;
        }
        out += text[i];
    }
    return out;
}

bool OverlaySheet::parse(const std::string& text, std::string* error) {
    mItems.clear();
    mLine = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = trim(text.substr(start, end - start));
        start = end + 1;
        // Blank and comment lines count too, so messages and OverlayItem::line match the file as
        // an editor shows it.
        ++mLine;
        // Only a # at the start of a line makes a comment, so color=#fff keeps its value.
        if (line.empty() || line[0] == '#') continue;
        // The first = splits the line, so words may hold more of them: text=a=b gives the words
        // "a=b".
        size_t eq = line.find('=');
        std::string why;
        if (eq == std::string::npos) why = "\"" + line + "\" should be key=value";
        else if (apply(trim(line.substr(0, eq)), trim(line.substr(eq + 1)), &why)) continue;
        if (error) *error = "line " + std::to_string(mLine) + ": " + why;
        return false;
    }
    return true;
}

// text=, texts= and picture= start an item; the other keys set the item last started.
bool OverlaySheet::apply(const std::string& key, const std::string& value, std::string* why) {
    if (key == "text" || key == "texts" || key == "picture") {
        if (value.empty()) {
            *why = key + "= needs a value";
            return false;
        }
        OverlayItem item;
        item.line = mLine;
        item.kind = key == "picture" ? OverlayItem::Kind::Picture : OverlayItem::Kind::Text;
        if (key == "text") item.text = unescape(value);
        if (key == "texts") item.textsKey = value;
        if (key == "picture") item.picture = value;
        mItems.push_back(item);
        return true;
    }
    // trim concerns the whole picture and is taken only before the first item; later it falls
    // through to the item's keys and is refused as unknown there.
    if (mItems.empty() && key == "trim") {
        mTrimHorizontal = value == "horizontal";
        if (value == "horizontal" || value == "none") return true;
        *why = "\"" + value + "\" is not one of horizontal none";
        return false;
    }
    if (mItems.empty()) {
        *why = key + "= comes before any text=, texts= or picture=";
        return false;
    }
    OverlayItem& item = mItems.back();
    if (key == "x") return readNumber(value, item.x, false, why);
    if (key == "y") return readNumber(value, item.y, false, why);
    if (key == "width") return readNumber(value, item.width, true, why);
    if (key == "opacity") {
        // Zero has to pass here, so the range is tested separately after the read.
        if (!readNumber(value, item.opacity, false, why)) return false;
        if (item.opacity >= 0 && item.opacity <= 1) return true;
        *why = "opacity " + value + " is not between 0 and 1";
        return false;
    }
    if (item.kind == OverlayItem::Kind::Picture) {
        if (key == "height") return readNumber(value, item.height, true, why);
        *why = "a picture takes x, y, width, height and opacity, not " + key;
        return false;
    }
    return applyText(item, key, value, why);
}

bool OverlaySheet::applyText(OverlayItem& item, const std::string& key, const std::string& value, std::string* why) {
    if (key == "size") return readNumber(value, item.size, true, why);
    if (key == "line_height") return readNumber(value, item.lineHeight, true, why);
    if (key == "wrap") return readNumber(value, item.wrap, true, why);
    if (key == "outline") return readNumber(value, item.outline, true, why);
    if (key == "color" || key == "outline_color" || key == "mark") {
        // mark is optional in the item, so giving it a colour is also what turns the bar on; the
        // other two replace default colours.
        auto c = colorOf(value);
        if (!c) *why = "\"" + value + "\" is not a colour like #2aa9e0";
        else if (key == "mark") item.mark = c;
        else (key == "color" ? item.color : item.outlineColor) = *c;
        return c.has_value();
    }
    if (key == "weight") {
        static const std::pair<const char*, bool> weights[] = {{"regular", false}, {"bold", true}};
        return readChoice(value, weights, item.bold, why);
    }
    if (key == "align") {
        static const std::pair<const char*, Align> aligns[] = {
            {"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}};
        return readChoice(value, aligns, item.align, why);
    }
    if (key == "valign") {
        static const std::pair<const char*, VAlign> valigns[] = {
            {"top", VAlign::Top}, {"middle", VAlign::Middle}, {"bottom", VAlign::Bottom}, {"baseline", VAlign::Baseline}};
        return readChoice(value, valigns, item.valign, why);
    }
    *why = "unknown key \"" + key + "\"";
    return false;
}

}  // namespace assetgen
