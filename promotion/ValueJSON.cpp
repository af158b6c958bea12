#include "promotion/ValueJSON.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace SDKOrv
{

namespace
{

void toJSON(const engine::Value& value, rapidjson::Value& out, JSONAllocator& allocator)
{
    using Type = engine::Value::Type;
    switch (value.getType())
    {
    case Type::BYTE:
        out.SetUint(value.asByte());
        break;
    case Type::INTEGER:
        out.SetInt(value.asInt());
        break;
    case Type::UNSIGNED:
        out.SetUint(value.asUnsignedInt());
        break;
    case Type::FLOAT:
    case Type::DOUBLE: {
        // A float is widened exactly; the writer cannot write a number that is not finite.
        const double number = value.getType() == Type::FLOAT ? static_cast<double>(value.asFloat()) : value.asDouble();
        if (std::isfinite(number))
            out.SetDouble(number);
        else
            out.SetNull();
        break;
    }
    case Type::BOOLEAN:
        out.SetBool(value.asBool());
        break;
    case Type::STRING: {
        const std::string text = value.asString();
        out.SetString(text.c_str(), static_cast<rapidjson::SizeType>(std::strlen(text.c_str())), allocator);
        break;
    }
    case Type::VECTOR:
        out.SetArray();
        for (const engine::Value& element : value.asValueVector())
            addValueToJSON("", element, out, allocator);
        break;
    case Type::MAP:
        out.SetObject();
        for (const auto& [key, member] : value.asValueMap())
            addValueToJSON(key, member, out, allocator);
        break;
    case Type::NONE:
    case Type::INT_KEY_MAP:
        out.SetNull();
        break;
    }
}

// Half a unit of the last place above the largest float: 2^128 - 2^103. Below it a double rounds
// to a finite float.
constexpr double LEAST_DOUBLE_ROUNDING_TO_INFINITY = static_cast<double>(FLT_MAX) + 0x1p103;

// Whether no array or object of `text` lies deeper than `limit`, counting brackets outside strings.
// For the longest prefix that parses this is exactly the parser's depth; past it the parser stops.
bool nestsWithin(const std::string& text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

std::string compactText(const rapidjson::Document& document)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

void addValueToJSON(const std::string& name, const engine::Value& value, rapidjson::Value& target,
                    JSONAllocator& allocator)
{
    // Dispatch on the target, not on the name: a wrong pairing must not reach RapidJSON's asserts.
    if (!target.IsObject() && !target.IsArray())
        return;
    rapidjson::Value converted;
    toJSON(value, converted, allocator);
    if (target.IsObject())
    {
        rapidjson::Value key(name.data(), static_cast<rapidjson::SizeType>(name.size()), allocator);
        target.AddMember(key, converted, allocator);
    }
    else
        target.PushBack(converted, allocator);
}

std::string getStringFromValueMap(const engine::ValueMap& map)
{
    rapidjson::Document document;
    document.SetObject();
    for (const auto& [key, value] : map)
        addValueToJSON(key, value, document, document.GetAllocator());
    return compactText(document);
}

std::string getStringFromValueVector(const engine::ValueVector& vector)
{
    rapidjson::Document document;
    document.SetArray();
    for (const engine::Value& value : vector)
        addValueToJSON("", value, document, document.GetAllocator());
    return compactText(document);
}

engine::Value getValueFromJSON(const rapidjson::Value& json, JSONAllocator& allocator)
{
    if (json.IsNull())
        return engine::Value();
    if (json.IsArray())
    {
        engine::ValueVector vector;
        vector.reserve(json.Size());
        for (const rapidjson::Value& element : json.GetArray())
            vector.push_back(getValueFromJSON(element, allocator));
        return engine::Value(std::move(vector));
    }
    if (json.IsObject())
    {
        engine::ValueMap map;
        for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it)
        {
            std::string key(it->name.GetString(), it->name.GetStringLength());
            if (map.find(key) == map.end()) // the first of a repeated name wins
                map.emplace(std::move(key), getValueFromJSON(it->value, allocator));
        }
        return engine::Value(std::move(map));
    }
    if (json.IsInt())
        return engine::Value(json.GetInt());
    if (json.IsUint())
        return engine::Value(json.GetUint());
    if (json.IsDouble())
    {
        // Every number that rounds to a finite float: the parser may read the writer's text of the
        // largest float a unit of the last place above it, and the largest float must read back.
        const double number = json.GetDouble();
        constexpr double largest = static_cast<double>(FLT_MAX);
        if (std::fabs(number) < LEAST_DOUBLE_ROUNDING_TO_INFINITY)
            return engine::Value(static_cast<float>(std::clamp(number, -largest, largest)));
        return engine::Value();
    }
    if (json.IsNumber())
        return engine::Value(); // a 64-bit integer
    if (json.IsBool())
        return engine::Value(json.GetBool());
    if (json.IsString())
        return engine::Value(std::string(json.GetString())); // up to the first zero byte
    return engine::Value();
}

bool parseJSONText(rapidjson::Document& document, const std::string& text)
{
    if (!nestsWithin(text, MAX_JSON_DEPTH))
    {
        // An empty text gives the document a parse error without reading anything.
        document.Parse("");
        return false;
    }
    // Not kParseFullPrecisionFlag: RapidJSON 1.1's precise path has undefined behaviour on a zero
    // with a large exponent ("0e95"); the default path is within a few units of the last place.
    document.Parse(text.data(), text.size());
    return !document.HasParseError();
}

engine::ValueMap getValueMapFromString(const std::string& text)
{
    rapidjson::Document document;
    if (!parseJSONText(document, text) || !document.IsObject())
        return {};
    engine::Value root = getValueFromJSON(document, document.GetAllocator());
    return std::move(root.asValueMap());
}

engine::ValueVector getValueVectorFromString(const std::string& text)
{
    rapidjson::Document document;
    if (!parseJSONText(document, text) || !document.IsArray())
        return {};
    engine::Value root = getValueFromJSON(document, document.GetAllocator());
    return std::move(root.asValueVector());
}

} // namespace SDKOrv
