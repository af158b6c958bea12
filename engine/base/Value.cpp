/*
 * Stores one value under a type tag and converts it when it is read as another type. Scalars sit
 * in scalar_, text and containers behind owning pointers; type_ says which is in use, and the
 * pointers not in use are null. Copies are deep, while moves hand the pointers over and leave the
 * source NONE. The const readers give zero, false or empty for a type they can't convert, but the
 * non-const container readers replace the value with an empty container.
 */
#include "engine/base/Value.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine
{

namespace
{

// atol-like: leading blanks, optional sign, digits; anything else ends the number. Out-of-range
// text saturates instead of being undefined as it is for atol.
long long parseInteger(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

double parseDouble(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// Text "3000000000" parses as a long long and comes out as INT_MAX, 2147483647.
int clampToInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Float → int without the undefined behaviour of out-of-range or NaN casts.
template <class I> I clampDouble(double v)
{
    // Only NaN differs from itself; it becomes 0. Of the rest, 3e9 read as int gives 2147483647
    // and -5.0 read as unsigned gives 0.
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    if (v <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    return static_cast<I>(v);
}

// The const container readers return references to these when the type does not match, so they
// have to outlive the call.
const ValueVector kEmptyVector;
const ValueMap kEmptyMap;
const ValueMapIntKey kEmptyIntKeyMap;

} // namespace

const Value Value::Null;

Value::Value() = default;
Value::Value(unsigned char v) : type_(Type::BYTE)
{
    scalar_.byteValue = v;
}
Value::Value(int v) : type_(Type::INTEGER)
{
    scalar_.intValue = v;
}
Value::Value(unsigned int v) : type_(Type::UNSIGNED)
{
    scalar_.unsignedValue = v;
}
Value::Value(float v) : type_(Type::FLOAT)
{
    scalar_.floatValue = v;
}
Value::Value(double v) : type_(Type::DOUBLE)
{
    scalar_.doubleValue = v;
}
Value::Value(bool v) : type_(Type::BOOLEAN)
{
    scalar_.boolValue = v;
}
// Without this overload a string literal would convert to bool, not to std::string. A null pointer
// leaves the value NONE.
Value::Value(const char* v)
{
    if (v != nullptr)
    {
        type_ = Type::STRING;
        string_ = std::make_unique<std::string>(v);
    }
}
Value::Value(std::string v) : type_(Type::STRING), string_(std::make_unique<std::string>(std::move(v)))
{
}
Value::Value(ValueVector v) : type_(Type::VECTOR), vector_(std::make_unique<ValueVector>(std::move(v)))
{
}
Value::Value(ValueMap v) : type_(Type::MAP), map_(std::make_unique<ValueMap>(std::move(v)))
{
}
Value::Value(ValueMapIntKey v) : type_(Type::INT_KEY_MAP), intKeyMap_(std::make_unique<ValueMapIntKey>(std::move(v)))
{
}

Value::Value(const Value& other)
{
    copyFrom(other);
}
Value::Value(Value&& other) noexcept
{
    moveFrom(other);
}
Value::~Value() = default;

Value& Value::operator=(const Value& other)
{
    if (this != &other)
    {
        // Copy first: `other` may live inside one of our own containers.
        Value copy(other);
        // The old contents are freed only here, so a copy that throws leaves this value as it was.
        moveFrom(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this != &other)
    {
        // `other` may be an element of our own container, so it is emptied into a local before
        // moveFrom() frees that container.
        Value taken(std::move(other));
        moveFrom(taken);
    }
    return *this;
}

void Value::clear()
{
    type_ = Type::NONE;
    scalar_ = {};
    string_.reset();
    vector_.reset();
    map_.reset();
    intKeyMap_.reset();
}

void Value::copyFrom(const Value& other)
{
    // Clearing comes first, so `other` must not be this value or lie inside it. The copy
    // constructor, the one caller, has nothing to clear yet.
    clear();
    type_ = other.type_;
    scalar_ = other.scalar_;
    if (other.string_)
        string_ = std::make_unique<std::string>(*other.string_);
    if (other.vector_)
        vector_ = std::make_unique<ValueVector>(*other.vector_);
    if (other.map_)
        map_ = std::make_unique<ValueMap>(*other.map_);
    if (other.intKeyMap_)
        intKeyMap_ = std::make_unique<ValueMapIntKey>(*other.intKeyMap_);
}

// Each pointer assignment frees what was held here and nulls the source's pointer. The tag is
// reset by hand: a source still marked STRING would make the readers dereference null.
void Value::moveFrom(Value& other) noexcept
{
    type_ = other.type_;
    scalar_ = other.scalar_;
    string_ = std::move(other.string_);
    vector_ = std::move(other.vector_);
    map_ = std::move(other.map_);
    intKeyMap_ = std::move(other.intKeyMap_);
    other.type_ = Type::NONE;
    other.scalar_ = {};
}

// Numbers outside 0 to 255 wrap: integer 300 gives 44 (300 - 256). Text is cut down from the full
// long long, the other types from the result of asInt().
unsigned char Value::asByte() const
{
    switch (type_)
    {
    case Type::BYTE:
        return scalar_.byteValue;
    case Type::STRING:
        return static_cast<unsigned char>(parseInteger(*string_));
    default:
        return static_cast<unsigned char>(asInt());
    }
}

int Value::asInt() const
{
    switch (type_)
    {
    case Type::BYTE:
        return scalar_.byteValue;
    case Type::INTEGER:
        return scalar_.intValue;
    case Type::UNSIGNED:
        // Wraps where the floating types clamp: 4294967295 gives -1.
        return static_cast<int>(scalar_.unsignedValue);
    case Type::FLOAT:
        return clampDouble<int>(static_cast<double>(scalar_.floatValue));
    case Type::DOUBLE:
        return clampDouble<int>(scalar_.doubleValue);
    case Type::BOOLEAN:
        return scalar_.boolValue ? 1 : 0;
    case Type::STRING:
        return clampToInt(parseInteger(*string_));
    default:
        return 0;
    }
}

unsigned int Value::asUnsignedInt() const
{
    switch (type_)
    {
    case Type::UNSIGNED:
        return scalar_.unsignedValue;
    case Type::FLOAT:
        return clampDouble<unsigned int>(static_cast<double>(scalar_.floatValue));
    case Type::DOUBLE:
        return clampDouble<unsigned int>(scalar_.doubleValue);
    case Type::STRING:
        // Parsed as 64 bits and cut to the low 32, so "4294967296" gives 0 and "-1" gives
        // 4294967295.
        return static_cast<unsigned int>(std::strtoull(string_->c_str(), nullptr, 10));
    default:
        // Negative integers wrap here too, -1 to 4294967295.
        return static_cast<unsigned int>(asInt());
    }
}

float Value::asFloat() const
{
    switch (type_)
    {
    case Type::FLOAT:
        return scalar_.floatValue;
    case Type::DOUBLE:
        return static_cast<float>(scalar_.doubleValue);
    default:
        // Integers beyond 24 bits may round: 16777217 becomes 16777216.
        return static_cast<float>(asDouble());
    }
}

double Value::asDouble() const
{
    switch (type_)
    {
    case Type::BYTE:
        return scalar_.byteValue;
    case Type::INTEGER:
        return scalar_.intValue;
    case Type::UNSIGNED:
        return scalar_.unsignedValue;
    case Type::FLOAT:
        return static_cast<double>(scalar_.floatValue);
    case Type::DOUBLE:
        return scalar_.doubleValue;
    case Type::BOOLEAN:
        return scalar_.boolValue ? 1.0 : 0.0;
    case Type::STRING:
        return parseDouble(*string_);
    default:
        return 0.0;
    }
}

bool Value::asBool() const
{
    switch (type_)
    {
    case Type::BOOLEAN:
        return scalar_.boolValue;
    case Type::STRING:
        // Text is compared, not parsed: "0.0", "False" and a single blank all count as true.
        return !(string_->empty() || *string_ == "0" || *string_ == "false");
    // Tested directly, because asInt() would truncate 0.5 to 0 and make it false.
    case Type::FLOAT:
        return scalar_.floatValue != 0.0f;
    case Type::DOUBLE:
        return scalar_.doubleValue != 0.0;
    default:
        return asInt() != 0;
    }
}

std::string Value::asString() const
{
    char buffer[64];
    switch (type_)
    {
    case Type::BYTE:
        return std::to_string(scalar_.byteValue);
    case Type::INTEGER:
        return std::to_string(scalar_.intValue);
    case Type::UNSIGNED:
        return std::to_string(scalar_.unsignedValue);
    case Type::FLOAT:
        // Seven digits hide a float's rounding error, so 0.1f prints as "0.1", but they may not
        // read back exactly: 16777216 prints as "1.677722e+07".
        std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(scalar_.floatValue));
        return buffer;
    case Type::DOUBLE:
        // Seventeen digits are enough to read the same double back, at the cost of 0.1 printing as
        // "0.10000000000000001".
        std::snprintf(buffer, sizeof buffer, "%.17g", scalar_.doubleValue);
        return buffer;
    case Type::BOOLEAN:
        return scalar_.boolValue ? "true" : "false";
    case Type::STRING:
        return *string_;
    default:
        return {};
    }
}

const ValueVector& Value::asValueVector() const
{
    return type_ == Type::VECTOR ? *vector_ : kEmptyVector;
}
const ValueMap& Value::asValueMap() const
{
    return type_ == Type::MAP ? *map_ : kEmptyMap;
}
const ValueMapIntKey& Value::asIntKeyMap() const
{
    return type_ == Type::INT_KEY_MAP ? *intKeyMap_ : kEmptyIntKeyMap;
}

// Made for filling in place: on a NONE value, asValueVector().push_back(x) starts a new vector. On
// a non-const value of another type, even a mere read discards what it held; go through a const
// reference to avoid that.
ValueVector& Value::asValueVector()
{
    if (type_ != Type::VECTOR)
        *this = Value(ValueVector{});
    return *vector_;
}
ValueMap& Value::asValueMap()
{
    if (type_ != Type::MAP)
        *this = Value(ValueMap{});
    return *map_;
}
ValueMapIntKey& Value::asIntKeyMap()
{
    if (type_ != Type::INT_KEY_MAP)
        *this = Value(ValueMapIntKey{});
    return *intKeyMap_;
}

bool Value::operator==(const Value& other) const
{
    // No conversion takes place, so integer 1 equals neither byte 1 nor double 1.0.
    if (type_ != other.type_)
        return false;
    switch (type_)
    {
    case Type::NONE:
        return true;
    case Type::BYTE:
        return scalar_.byteValue == other.scalar_.byteValue;
    case Type::INTEGER:
        return scalar_.intValue == other.scalar_.intValue;
    case Type::UNSIGNED:
        return scalar_.unsignedValue == other.scalar_.unsignedValue;
    case Type::FLOAT:
        // Exact comparison: a NaN is unequal even to its own copy.
        return scalar_.floatValue == other.scalar_.floatValue;
    case Type::DOUBLE:
        return scalar_.doubleValue == other.scalar_.doubleValue;
    case Type::BOOLEAN:
        return scalar_.boolValue == other.scalar_.boolValue;
    case Type::STRING:
        return *string_ == *other.string_;
    case Type::VECTOR:
        // Containers compare by content, so nested values follow the same strict type rule.
        return *vector_ == *other.vector_;
    case Type::MAP:
        return *map_ == *other.map_;
    case Type::INT_KEY_MAP:
        return *intKeyMap_ == *other.intKeyMap_;
    }
    return false;
}

} // namespace engine
