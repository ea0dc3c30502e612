/*
 * Reads a value of changing type as whatever the caller asks for, with a default instead of an
 * error when the type does not fit. Arrays and maps sit behind shared pointers, and the mutable
 * accessors copy a shared one before handing it out for change.
 */
#include "engine/value.hpp"

#include <cstdlib>
#include <string>

namespace eng {

namespace {
// The const accessors return references, so the empty results need objects that outlive the call.
const ValueArray kEmptyArray;
const ValueMap kEmptyMap;

int64_t parseInt(const std::string& s) {
    // Reads the leading number and ignores the rest: "12abc" gives 12 and "abc" gives 0.
    return std::strtoll(s.c_str(), nullptr, 10);
}
}  // namespace

const Value& Value::null() {
    static const Value v;
    return v;
}

bool Value::asBool() const {
    switch (type()) {
    case Type::Bool: return (mInt != 0);
    case Type::Int: return mInt != 0;
    case Type::Double: return mDouble != 0;
    case Type::String: {
        const auto& s = mString;
        // Other strings count by their leading whole number: "2" is true, while "yes" and "0.5"
        // both parse to 0 and are false.
        return s == "true" || s == "YES" || (s != "0" && s != "false" && s != "NO" && !s.empty() && parseInt(s) != 0);
    }
    default: return false;
    }
}

int64_t Value::asInt64() const {
    switch (type()) {
    case Type::Bool: return (mInt != 0) ? 1 : 0;
    case Type::Int: return mInt;
    // Drops the fraction towards zero, so -2.7 becomes -2. The number must fit in 64 bits.
    case Type::Double: return int64_t(mDouble);
    case Type::String: return parseInt(mString);
    default: return 0;
    }
}

int Value::asInt() const { return int(asInt64()); }

double Value::asDouble() const {
    switch (type()) {
    case Type::Bool: return (mInt != 0) ? 1 : 0;
    case Type::Int: return double(mInt);
    case Type::Double: return mDouble;
    case Type::String: return std::strtod(mString.c_str(), nullptr);
    default: return 0;
    }
}

std::string Value::asString() const {
    switch (type()) {
    case Type::Bool: return (mInt != 0) ? "true" : "false";
    case Type::Int: return std::to_string(mInt);
    case Type::Double: {
        // Writes six decimals, so 0.5 becomes "0.500000".
        std::string s = std::to_string(mDouble);
        return s;
    }
    case Type::String: return mString;
    default: return "";
    }
}

const ValueArray& Value::asArray() const {
    return isArray() ? *mArray : kEmptyArray;
}

const ValueMap& Value::asMap() const {
    return isMap() ? *mMap : kEmptyMap;
}

ValueArray& Value::mutableArray() {
    // A value of another type is replaced by an empty array, and its old content is lost.
    if (!isArray()) *this = Value(ValueArray{});
    // Copy on write: if two values share the array, this one gets its own copy and the other keeps
    // the old content.
    if (mArray.use_count() > 1) mArray = std::make_shared<ValueArray>(*mArray);
    return *mArray;
}

ValueMap& Value::mutableMap() {
    if (!isMap()) *this = Value(ValueMap{});
    if (mMap.use_count() > 1) mMap = std::make_shared<ValueMap>(*mMap);
    return *mMap;
}

size_t Value::size() const {
    if (isArray()) return asArray().size();
    if (isMap()) return asMap().size();
    return 0;
}

bool Value::has(const std::string& key) const {
    return isMap() && asMap().count(key) > 0;
}

const Value& Value::operator[](const std::string& key) const {
    if (!isMap()) return null();
    const auto& m = asMap();
    auto it = m.find(key);
    // A missing key inserts nothing and gives the shared null, so a chained lookup such as
    // v["a"]["b"] works when "a" is absent.
    return it == m.end() ? null() : it->second;
}

const Value& Value::operator[](size_t index) const {
    if (!isArray()) return null();
    const auto& a = asArray();
    return index < a.size() ? a[index] : null();
}

}  // namespace eng
