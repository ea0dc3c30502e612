// Typed reading of one JSON object of a description file (a layout node, a key frame, a particle
// emitter). A property of the wrong type throws PropertyError naming the file, the place and the
// key, so that the loaders can turn a broken file into one clear message instead of a crash.
#pragma once
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/geometry.hpp"

namespace eng {

class PropertyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PropertyReader {
public:
    // obj must outlive the reader; where names it in messages ("res/Reply.csb: root/spriteChoice").
    PropertyReader(const nlohmann::json& obj, std::string where);

    const std::string& where() const { return mWhere; }
    const nlohmann::json& json() const { return mObj; }
    bool has(const std::string& key) const;                 // present and not null
    const nlohmann::json* find(const std::string& key) const;  // marks the key as read; null when absent

    std::string getString(const std::string& key, const std::string& def = {}) const;
    float getFloat(const std::string& key, float def = 0) const;
    int getInt(const std::string& key, int def = 0) const;
    bool getBool(const std::string& key, bool def = false) const;
    Vec2 getVec2(const std::string& key, Vec2 def = {}) const;     // [x, y], or one number for both
    Size getSize(const std::string& key, Size def = {}) const;     // [width, height]
    Color3B getColor3(const std::string& key, Color3B def = {}) const;  // [r, g, b], 0-255
    Color4B getColor4(const std::string& key, Color4B def = {}) const;  // [r, g, b] or [r, g, b, a]
    // A text that must be one of the choices; def when absent.
    std::string getChoice(const std::string& key, std::initializer_list<const char*> choices,
                          const std::string& def) const;

    // The keys of the object nobody has read yet (misspelt or unsupported properties).
    std::vector<std::string> unreadKeys() const;

    [[noreturn]] void fail(const std::string& key, const std::string& what) const;

private:
    std::vector<float> numbers(const std::string& key, size_t minCount, size_t maxCount) const;

    const nlohmann::json& mObj;
    std::string mWhere;
    mutable std::set<std::string> mRead;
};

}  // namespace eng
