#pragma once
// The engine's generic value: nothing, a byte, a signed or unsigned 32-bit integer, a float, a
// double, a bool, a text, a vector of values, a map from text to value or a map from integer to
// value. Values copy deeply and compare deeply.
//
// Conversions never fail: a text that is not a number reads as 0 the way atol/atof read it
// ("12abc" → 12, "abc" → 0); a container or nothing reads as 0, false or "" as its scalar, and
// the container accessors of a value of another type give an empty container.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value
{
  public:
    enum class Type
    {
        NONE = 0,
        BYTE,
        INTEGER,
        UNSIGNED,
        FLOAT,
        DOUBLE,
        BOOLEAN,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP,
    };

    // The value holding nothing.
    static const Value Null;

    Value();
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(unsigned int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    explicit Value(const char* v); // null reads as nothing
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    explicit Value(ValueMapIntKey v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    Type getType() const
    {
        return type_;
    }
    bool isNull() const
    {
        return type_ == Type::NONE;
    }
    // Back to nothing.
    void clear();

    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    // Text: "0", "false" and "" are false, any other text true. Numbers: non-zero is true.
    bool asBool() const;
    // Numbers in their shortest usual form (floats with up to 7 significant digits, doubles 17),
    // bools as "true"/"false", nothing and containers as "".
    std::string asString() const;

    // The held container, or a shared empty one when the value is of another type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    const ValueMapIntKey& asIntKeyMap() const;
    // The held container for changing in place; a value of another type becomes an empty
    // container of that kind first.
    ValueVector& asValueVector();
    ValueMap& asValueMap();
    ValueMapIntKey& asIntKeyMap();

    // Same type and same content (containers compared element by element).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const
    {
        return !(*this == other);
    }

  private:
    void copyFrom(const Value& other);
    void moveFrom(Value& other) noexcept;

    Type type_ = Type::NONE;
    union Scalar {
        unsigned char byteValue;
        int intValue;
        unsigned int unsignedValue;
        float floatValue;
        double doubleValue;
        bool boolValue;
    } scalar_{};
    // Only the member matching type_ is set.
    std::unique_ptr<std::string> string_;
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
    std::unique_ptr<ValueMapIntKey> intKeyMap_;
};

} // namespace engine
