#include "engine/value.hpp"

#include <cstdlib>
#include <string>

namespace eng {

namespace {
const ValueArray kEmptyArray;
const ValueMap kEmptyMap;

int64_t parseInt(const std::string& s) {
    return std::strtoll(s.c_str(), nullptr, 10);
}
}  // namespace

const Value& Value::null() {
    static const Value v;
    return v;
}

bool Value::asBool() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(mData);
    case Type::Int: return std::get<int64_t>(mData) != 0;
    case Type::Double: return std::get<double>(mData) != 0;
    case Type::String: {
        const auto& s = std::get<std::string>(mData);
        return s == "true" || s == "YES" || (s != "0" && s != "false" && s != "NO" && !s.empty() && parseInt(s) != 0);
    }
    default: return false;
    }
}

int64_t Value::asInt64() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(mData) ? 1 : 0;
    case Type::Int: return std::get<int64_t>(mData);
    case Type::Double: return int64_t(std::get<double>(mData));
    case Type::String: return parseInt(std::get<std::string>(mData));
    default: return 0;
    }
}

int Value::asInt() const { return int(asInt64()); }

double Value::asDouble() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(mData) ? 1 : 0;
    case Type::Int: return double(std::get<int64_t>(mData));
    case Type::Double: return std::get<double>(mData);
    case Type::String: return std::strtod(std::get<std::string>(mData).c_str(), nullptr);
    default: return 0;
    }
}

std::string Value::asString() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(mData) ? "true" : "false";
    case Type::Int: return std::to_string(std::get<int64_t>(mData));
    case Type::Double: {
        std::string s = std::to_string(std::get<double>(mData));
        return s;
    }
    case Type::String: return std::get<std::string>(mData);
    default: return "";
    }
}

const ValueArray& Value::asArray() const {
    return isArray() ? *std::get<std::shared_ptr<ValueArray>>(mData) : kEmptyArray;
}

const ValueMap& Value::asMap() const {
    return isMap() ? *std::get<std::shared_ptr<ValueMap>>(mData) : kEmptyMap;
}

ValueArray& Value::mutableArray() {
    if (!isArray()) mData = std::make_shared<ValueArray>();
    auto& p = std::get<std::shared_ptr<ValueArray>>(mData);
    if (p.use_count() > 1) p = std::make_shared<ValueArray>(*p);
    return *p;
}

ValueMap& Value::mutableMap() {
    if (!isMap()) mData = std::make_shared<ValueMap>();
    auto& p = std::get<std::shared_ptr<ValueMap>>(mData);
    if (p.use_count() > 1) p = std::make_shared<ValueMap>(*p);
    return *p;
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
    return it == m.end() ? null() : it->second;
}

const Value& Value::operator[](size_t index) const {
    if (!isArray()) return null();
    const auto& a = asArray();
    return index < a.size() ? a[index] : null();
}

}  // namespace eng
