/*
 * Reads typed properties out of one JSON object and throws PropertyError when a value has the
 * wrong shape. The getters look a key up through find(), which notes it in mRead and gives null
 * for a missing or null value, whereupon the default is returned. unreadKeys() compares the object
 * with mRead, so it tells something useful only after the loader has asked for all the keys it
 * knows.
 */
#include "engine/property_reader.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace eng {

PropertyReader::PropertyReader(const nlohmann::json& obj, std::string where)
    : mObj(obj), mWhere(std::move(where)) {}

// Doesn't touch mRead: a key only tested here is still listed by unreadKeys().
bool PropertyReader::has(const std::string& key) const {
    auto it = mObj.find(key);
    return it != mObj.end() && !it->is_null();
}

const nlohmann::json* PropertyReader::find(const std::string& key) const {
    // Noted even when the key is absent, and a key holding null counts as read too.
    mRead.insert(key);
    auto it = mObj.find(key);
    return it == mObj.end() || it->is_null() ? nullptr : &*it;
}

void PropertyReader::fail(const std::string& key, const std::string& what) const {
    throw PropertyError(mWhere + ": \"" + key + "\" " + what);
}

std::string PropertyReader::getString(const std::string& key, const std::string& def) const {
    auto* v = find(key);
    if (!v) return def;
    if (!v->is_string()) fail(key, "should be a text");
    return v->get<std::string>();
}

float PropertyReader::getFloat(const std::string& key, float def) const {
    auto* v = find(key);
    if (!v) return def;
    if (!v->is_number()) fail(key, "should be a number");
    return v->get<float>();
}

int PropertyReader::getInt(const std::string& key, int def) const {
    auto* v = find(key);
    if (!v) return def;
    if (!v->is_number()) fail(key, "should be a number");
    // Fractions are accepted and rounded, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::lround(v->get<double>()));
}

bool PropertyReader::getBool(const std::string& key, bool def) const {
    auto* v = find(key);
    if (!v) return def;
    if (!v->is_boolean()) fail(key, "should be true or false");
    return v->get<bool>();
}

// The key must be present and not null, since v is used unchecked; callers test find() first.
std::vector<float> PropertyReader::numbers(const std::string& key, size_t minCount, size_t maxCount) const {
    auto* v = find(key);
    std::string shape = minCount == maxCount ? std::to_string(minCount) : std::to_string(minCount) + " to " +
                                                                              std::to_string(maxCount);
    if (!v->is_array() || v->size() < minCount || v->size() > maxCount)
        fail(key, "should be a list of " + shape + " numbers");
    std::vector<float> out;
    for (auto& n : *v) {
        if (!n.is_number()) fail(key, "should be a list of " + shape + " numbers");
        out.push_back(n.get<float>());
    }
    return out;
}

Vec2 PropertyReader::getVec2(const std::string& key, Vec2 def) const {
    auto* v = find(key);
    if (!v) return def;
    if (v->is_number()) return {v->get<float>(), v->get<float>()};
    auto n = numbers(key, 2, 2);
    return {n[0], n[1]};
}

Size PropertyReader::getSize(const std::string& key, Size def) const {
    if (!find(key)) return def;
    auto n = numbers(key, 2, 2);
    return {n[0], n[1]};
}

Color4B PropertyReader::getColor4(const std::string& key, Color4B def) const {
    if (!find(key)) return def;
    auto n = numbers(key, 3, 4);
    // Checked before rounding, so the cast to uint8_t below can't wrap: 254.6 becomes 255, while
    // 256 throws.
    for (float c : n)
        if (c < 0 || c > 255) fail(key, "has a colour part outside 0-255");
    auto b = [](float c) { return uint8_t(std::lround(c)); };
    return {b(n[0]), b(n[1]), b(n[2]), n.size() == 4 ? b(n[3]) : uint8_t(255)};
}

Color3B PropertyReader::getColor3(const std::string& key, Color3B def) const {
    if (!find(key)) return def;
    // getColor4 would accept a fourth number, so the count is checked here first. For a plain
    // number or text, size() is 1, which fails as well.
    if (find(key)->size() != 3) fail(key, "should be a list of 3 numbers");
    auto c = getColor4(key);
    return {c.r, c.g, c.b};
}

std::string PropertyReader::getChoice(const std::string& key, std::initializer_list<const char*> choices,
                                      const std::string& def) const {
    // The default goes through the same comparison, so it must be one of the choices, or an absent
    // key throws.
    std::string s = getString(key, def);
    std::string list;
    for (const char* c : choices) {
        if (s == c) return s;
        list += list.empty() ? std::string("\"") + c + "\"" : std::string(", \"") + c + "\"";
    }
    // fail() is [[noreturn]], which is why no return follows.
    fail(key, "should be one of " + list + ", not \"" + s + "\"");
}

std::vector<std::string> PropertyReader::unreadKeys() const {
    std::vector<std::string> out;
    for (auto it = mObj.begin(); it != mObj.end(); ++it)
        if (!mRead.count(it.key())) out.push_back(it.key());
    return out;
}

}  // namespace eng
