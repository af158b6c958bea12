#include "promotion/ValueJSON.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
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

// RapidJSON reads an integer too large for 64 bits as a double, like a number with a fraction or
// an exponent; only the number's text tells them apart. Numbers therefore reach the builder as
// text (kParseNumbersAsStringsFlag) and are read again here, alone, by RapidJSON's own number
// parser, so every other number comes out exactly as a plain parse would make it.
class NumberReader : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberReader>
{
  public:
    NumberReader(rapidjson::Document& document, bool isIntegerText) : document_(document), integer_(isIntegerText)
    {
    }
    bool Int(int i)
    {
        return document_.Int(i);
    }
    bool Uint(unsigned u)
    {
        return document_.Uint(u);
    }
    bool Int64(int64_t i)
    {
        return document_.Int64(i);
    }
    bool Uint64(uint64_t u)
    {
        return document_.Uint64(u);
    }
    // An integer text read as a double lies outside 64 bits: no number any reader can use.
    bool Double(double d)
    {
        return integer_ ? document_.Null() : document_.Double(d);
    }
    bool Default()
    {
        return false;
    }

  private:
    rapidjson::Document& document_;
    bool integer_;
};

// The parser's events, handed on to the document under construction; numbers through NumberReader.
class DocumentBuilder
{
  public:
    explicit DocumentBuilder(rapidjson::Document& document) : document_(document)
    {
    }
    bool Null()
    {
        return document_.Null();
    }
    bool Bool(bool b)
    {
        return document_.Bool(b);
    }
    bool Int(int i)
    {
        return document_.Int(i);
    }
    bool Uint(unsigned u)
    {
        return document_.Uint(u);
    }
    bool Int64(int64_t i)
    {
        return document_.Int64(i);
    }
    bool Uint64(uint64_t u)
    {
        return document_.Uint64(u);
    }
    bool Double(double d)
    {
        return document_.Double(d);
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool /*copy*/)
    {
        const std::string number(text, length); // the number alone, zero-terminated
        NumberReader reader(document_, number.find_first_of(".eE") == std::string::npos);
        rapidjson::StringStream stream(number.c_str());
        rapidjson::Reader parser;
        return !parser.Parse(stream, reader).IsError();
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return document_.String(text, length, copy);
    }
    bool StartObject()
    {
        return document_.StartObject();
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy)
    {
        return document_.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType members)
    {
        return document_.EndObject(members);
    }
    bool StartArray()
    {
        return document_.StartArray();
    }
    bool EndArray(rapidjson::SizeType elements)
    {
        return document_.EndArray(elements);
    }

  private:
    rapidjson::Document& document_;
};

// Feeds the whole text through the iterative parser, which keeps its nesting on the heap: any
// depth parses without recursion.
struct TextParse
{
    const std::string& text;
    bool parsed = false;
    bool operator()(rapidjson::Document& document)
    {
        // Not kParseFullPrecisionFlag: RapidJSON 1.1's precise path has undefined behaviour on a
        // zero with a large exponent ("0e95"); the default path is within a few units of the last
        // place.
        constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
        DocumentBuilder builder(document);
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        rapidjson::Reader parser;
        parsed = !parser.Parse<flags>(stream, builder).IsError();
        return parsed;
    }
};

engine::Value convert(const rapidjson::Value& json, int depth);

engine::Value convertContainer(const rapidjson::Value& json, int depth)
{
    // The conversion recurses once per level; deeper parts are no value the game could use.
    if (depth >= MAX_JSON_DEPTH)
        return engine::Value();
    if (json.IsArray())
    {
        engine::ValueVector vector;
        vector.reserve(json.Size());
        for (const rapidjson::Value& element : json.GetArray())
            vector.push_back(convert(element, depth + 1));
        return engine::Value(std::move(vector));
    }
    engine::ValueMap map;
    for (auto it = json.MemberBegin(); it != json.MemberEnd(); ++it)
    {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        if (map.find(key) == map.end()) // the first of a repeated name wins
            map.emplace(std::move(key), convert(it->value, depth + 1));
    }
    return engine::Value(std::move(map));
}

engine::Value convert(const rapidjson::Value& json, int depth)
{
    if (json.IsNull())
        return engine::Value();
    if (json.IsArray() || json.IsObject())
        return convertContainer(json, depth);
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

engine::Value getValueFromJSON(const rapidjson::Value& json, JSONAllocator& /*allocator*/)
{
    return convert(json, 0);
}

bool parseJSONText(rapidjson::Document& document, const std::string& text)
{
    TextParse parse{text};
    document.SetNull();
    document.Populate(parse);
    if (!parse.parsed)
    {
        // Populate keeps no parse error: the plain iterative parse gives the document its own.
        document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
        if (!document.HasParseError())
            document.SetNull();
        return false;
    }
    return true;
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
