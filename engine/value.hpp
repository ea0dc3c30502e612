// A dynamically typed value: what a property list reads into (maps, arrays, texts, numbers, booleans).
// Reading the wrong type, a missing key or an index out of range gives a default, never a crash.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Value;
using ValueArray = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, Array, Map };

    Value() = default;
    Value(bool v) : mType(Type::Bool), mInt(v) {}
    Value(int v) : mType(Type::Int), mInt(v) {}
    Value(int64_t v) : mType(Type::Int), mInt(v) {}
    Value(double v) : mType(Type::Double), mDouble(v) {}
    Value(std::string v) : mType(Type::String), mString(std::move(v)) {}
    Value(const char* v) : mType(Type::String), mString(v) {}
    Value(ValueArray v) : mType(Type::Array), mArray(std::make_shared<ValueArray>(std::move(v))) {}
    Value(ValueMap v) : mType(Type::Map), mMap(std::make_shared<ValueMap>(std::move(v))) {}

    Type type() const { return mType; }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Int || type() == Type::Double; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isMap() const { return type() == Type::Map; }

    // Conversions are lenient the way property-list readers are: "12" reads as 12, 12 as "12".
    bool asBool() const;
    int asInt() const;
    int64_t asInt64() const;
    double asDouble() const;
    float asFloat() const { return float(asDouble()); }
    std::string asString() const;
    const ValueArray& asArray() const;  // empty when not an array
    const ValueMap& asMap() const;      // empty when not a map
    ValueArray& mutableArray();         // turns the value into an array if it is not one
    ValueMap& mutableMap();             // turns the value into a map if it is not one

    size_t size() const;                                // elements of an array or map, else 0
    bool has(const std::string& key) const;             // a map with that key
    const Value& operator[](const std::string& key) const;  // Null when missing
    const Value& operator[](size_t index) const;            // Null when out of range
    const Value& operator[](int index) const { return index < 0 ? null() : (*this)[size_t(index)]; }

    static const Value& null();

private:
    // Arrays and maps are shared on copy and copied on write, so a screen's copy of the story is cheap.
    Type mType = Type::Null;
    int64_t mInt = 0;  // integers and booleans
    double mDouble = 0;
    std::string mString;
    std::shared_ptr<ValueArray> mArray;
    std::shared_ptr<ValueMap> mMap;
};

}  // namespace eng
