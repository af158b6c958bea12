/*
 * Checks the conversions between the engine's generic Value and JSON text in both directions, and
 * the accessors that pull fields out of a parsed reply. Table rows pass through roundTrip, which
 * writes a value and reads it back, so that writer and reader are held both to each other and to
 * literal text. Other tests give hand-written text to the reader alone, for number ranges,
 * malformed input and deep nesting. The last two work on RapidJSON documents directly. Each test
 * builds its own input and shares no fixture.
 */
#include "promotion/ValueJSON.h"

#include "promotion/Helper4ParseJSON.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{

using engine::Value;
using engine::ValueMap;
using engine::ValueMapIntKey;
using engine::ValueVector;
using Type = Value::Type;
using namespace SDKOrv;

// One value written as the member "v" of a map and read back.
Value roundTrip(const Value& value, std::string* text = nullptr)
{
    const std::string written = getStringFromValueMap(ValueMap{{"v", value}});
    if (text != nullptr)
        *text = written;
    const ValueMap read = getValueMapFromString(written);
    const auto found = read.find("v");
    // A missing member must not look like a null one: several rows expect Value(), and returning
    // that here would let a dropped member pass.
    return found != read.end() ? found->second : Value(std::string("<missing>"));
}

TEST(ValueJSONTest, EachKindOfValueIsWrittenAndReadBackAsTheTablesSay)
{
    // Text and value read back are listed apart because the trip may lose something. 1e300 is
    // written in full but reads as nothing, since fractions come back as floats; 0.1 and
    // 0.10000000149011612 are different texts that narrow to the same float. JSON has no spelling
    // for infinity or NaN, hence null.
    const struct
    {
        const char* what;
        Value value;
        const char* text; // the compact JSON written
        Value back;       // what reading it gives
    } rows[] = {
        {"nothing", Value(), R"({"v":null})", Value()},
        {"byte", Value(static_cast<unsigned char>(200)), R"({"v":200})", Value(200)},
        {"negative int", Value(-5), R"({"v":-5})", Value(-5)},
        {"largest unsigned", Value(4294967295u), R"({"v":4294967295})", Value(4294967295u)},
        {"small unsigned", Value(7u), R"({"v":7})", Value(7)}, // fits an int, so reads as one
        {"double with a fraction", Value(0.1), R"({"v":0.1})", Value(0.1f)},
        {"float, widened", Value(0.1f), R"({"v":0.10000000149011612})", Value(0.1f)},
        {"double too large for a float", Value(1e300), R"({"v":1e300})", Value()},
        {"infinity", Value(std::numeric_limits<double>::infinity()), R"({"v":null})", Value()},
        {"not a number", Value(std::nanf("")), R"({"v":null})", Value()},
        {"bool", Value(true), R"({"v":true})", Value(true)},
        {"text", Value(std::string("a\"b")), R"({"v":"a\"b"})", Value(std::string("a\"b"))},
        {"text with a zero byte", Value(std::string("ab\0cd", 5)), R"({"v":"ab"})", Value(std::string("ab"))},
        {"vector", Value(ValueVector{Value(1), Value(std::string("x")), Value()}), R"({"v":[1,"x",null]})",
         Value(ValueVector{Value(1), Value(std::string("x")), Value()})},
        {"map", Value(ValueMap{{"k", Value(false)}}), R"({"v":{"k":false}})", Value(ValueMap{{"k", Value(false)}})},
        {"map from int", Value(ValueMapIntKey{{1, Value(2)}}), R"({"v":null})", Value()},
    };
    for (const auto& row : rows)
    {
        std::string text;
        const Value back = roundTrip(row.value, &text);
        EXPECT_EQ(text, row.text) << row.what;
        EXPECT_EQ(back, row.back) << row.what << ": type " << static_cast<int>(back.getType());
    }
}

TEST(ValueJSONTest, ReadingClassifiesNumbersByTheirRange)
{
    // The limits are tried from both sides: 2147483647 is still an int, 2147483648 needs the
    // unsigned kind, and 4294967296, one past the unsigned range, reads as nothing. Spelling
    // counts as well as size: 1e20 becomes a float, while the same number written as plain digits
    // is an integer out of range and gives nothing.
    const ValueMap read = getValueMapFromString(
        R"({"int":2147483647,"min":-2147483648,"uint":2147483648,"big":4294967296,"low":-2147483649,)"
        R"("huge":18446744073709551615,"exp":1e2,"frac":2.5,"over":3.5e38,)"
        // Integers of 64 bits and more: RapidJSON alone reads these as doubles.
        R"("2^64":18446744073709551616,"1e20":100000000000000000000,"below":-9223372036854775809,)"
        R"("1e20 as exp":1e20,"1e20 with fraction":100000000000000000000.0})");
    const struct
    {
        const char* name;
        Value expected;
    } rows[] = {
        {"int", Value(2147483647)},
        {"min", Value(-2147483647 - 1)},
        {"uint", Value(2147483648u)},
        {"big", Value()},
        {"low", Value()},
        {"huge", Value()},
        {"exp", Value(100.0f)},
        {"frac", Value(2.5f)},
        {"over", Value()},
        {"2^64", Value()},
        {"1e20", Value()},
        {"below", Value()},
        {"1e20 as exp", Value(1e20f)},
        {"1e20 with fraction", Value(1e20f)},
    };
    for (const auto& row : rows)
    {
        // Tells a member kept as null from one left out, and guards the at() below.
        ASSERT_EQ(read.count(row.name), 1u) << row.name;
        EXPECT_EQ(read.at(row.name), row.expected) << row.name;
    }
}

TEST(ValueJSONTest, ContainersEmptyOrBrokenAndRepeatedNames)
{
    EXPECT_EQ(getStringFromValueMap({}), "{}");
    EXPECT_EQ(getStringFromValueVector({}), "[]");
    EXPECT_EQ(getStringFromValueVector({Value(1), Value(ValueVector{})}), "[1,[]]");
    EXPECT_EQ(getValueVectorFromString("[1,\"a\",[true]]"),
              (ValueVector{Value(1), Value(std::string("a")), Value(ValueVector{Value(true)})}));

    // The inner object repeats a name too, as the rule has to hold at every level and not just at
    // the root.
    const ValueMap twice = getValueMapFromString(R"({"a":1,"a":2,"b":{"c":3,"c":4}})");
    EXPECT_EQ(twice.at("a"), Value(1)) << "the first of a repeated name wins";
    EXPECT_EQ(twice.at("b").asValueMap().at("c"), Value(3));

    // "[1,2]" and "\"text\"" are valid JSON with the wrong kind of root, and they give the same
    // empty map as text that does not parse. Trailing characters reject the whole text, even after
    // a complete object.
    for (const char* broken : {"", "{", "not json", "[1,2]", "\"text\"", "{\"a\":1} trailing"})
        EXPECT_TRUE(getValueMapFromString(broken).empty()) << broken;
    for (const char* broken : {"", "[", "{}", "3"})
        EXPECT_TRUE(getValueVectorFromString(broken).empty()) << broken;
}

// The default RapidJSON parse read the writer's "3.4028234663852887e38" as a double above the
// largest float, so the largest float came back as nothing.
TEST(ValueJSONTest, TheLargestFloatsReadBackAsThemselves)
{
    for (float value : {FLT_MAX, -FLT_MAX, std::nextafter(FLT_MAX, 0.0f), FLT_MIN, 0.1f})
        EXPECT_EQ(roundTrip(Value(value)), Value(value)) << value;
    // Texts a little above the largest float round to it; a zero with a large exponent is a zero.
    EXPECT_EQ(getValueVectorFromString("[3.40282356e38,-3.4028235e38,0e95,-0e095]"),
              (ValueVector{Value(FLT_MAX), Value(-FLT_MAX), Value(0.0f), Value(0.0f)}));
    // Just past that halfway point. The number costs only its own element: the vector still holds
    // one entry, which front() relies on.
    EXPECT_TRUE(getValueVectorFromString("[3.4028236e38]").front().isNull()) << "rounds to infinity";
}

// Any depth parses (without recursion): a member the game never reads may nest as deep as it
// likes. Only the conversion to the generic value, which recurses, stops at the limit.
TEST(ValueJSONTest, AnyNestingParsesAndOnlyTheConversionStopsAtTheLimit)
{
    // nested(3) gives "[[[]]]".
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    rapidjson::Document document;
    EXPECT_TRUE(parseJSONText(document, R"({"code":3,"deep":)" + nested(1000000) + "}"));
    ASSERT_TRUE(document.IsObject());
    EXPECT_EQ(document["code"].GetInt(), 3);
    // Fails early, at the second brace, where a member name has to stand. The unclosed brackets at
    // the end of this test fail only when the text runs out, with a million arrays open.
    EXPECT_FALSE(parseJSONText(document, std::string(1000000, '{')));
    EXPECT_TRUE(document.HasParseError());

    // MAX_JSON_DEPTH arrays convert whole; the next level down reads as nothing.
    const auto innermost = [](const Value& root) {
        // The root counts as level 1, so the walk takes at most MAX_JSON_DEPTH - 1 steps. With a
        // limit of 3, "[[[]]]" ends after two steps at the empty third array; "[[[[]]]]" ends at
        // the same level, on an array whose one element was cut to null.
        const Value* v = &root;
        for (int level = 1; level < MAX_JSON_DEPTH && v->getType() == Type::VECTOR && !v->asValueVector().empty();
             ++level)
            v = &v->asValueVector().front();
        // Returned as a copy, because v points into root, which is a temporary in the calls below.
        return *v;
    };
    EXPECT_EQ(innermost(Value(getValueVectorFromString(nested(MAX_JSON_DEPTH)))), Value(ValueVector{}));
    EXPECT_EQ(innermost(Value(getValueVectorFromString(nested(MAX_JSON_DEPTH + 1)))), Value(ValueVector{Value()}));
    const ValueMap catalogue = getValueMapFromString(R"({"lastTsReload":5.5,"unread":)" + nested(100000) + "}");
    EXPECT_EQ(catalogue.at("lastTsReload"), Value(5.5f)) << "a deep member costs the rest nothing";
    EXPECT_TRUE(getValueVectorFromString(std::string(1000000, '[')).empty()) << "does not parse";
}

TEST(ValueJSONTest, AddValueToJSONAddsAMemberToAnObjectAndAnElementToAnArray)
{
    rapidjson::Document document;
    document.SetObject();
    addValueToJSON("n", Value(3), document, document.GetAllocator());
    ASSERT_TRUE(document.HasMember("n"));
    EXPECT_EQ(document["n"].GetInt(), 3);

    // What is added to this array is allocated from the document's pool; the document is declared
    // first and so outlives it.
    rapidjson::Value array(rapidjson::kArrayType);
    addValueToJSON("", Value(std::string("x")), array, document.GetAllocator());
    addValueToJSON("ignored", Value(false), array, document.GetAllocator());
    ASSERT_EQ(array.Size(), 2u);
    EXPECT_STREQ(array[0].GetString(), "x");

    rapidjson::Value scalar(5);
    addValueToJSON("n", Value(1), scalar, document.GetAllocator()); // no container: left alone
    EXPECT_EQ(scalar.GetInt(), 5);

    rapidjson::MemoryPoolAllocator<> allocator;
    // Only "n" is expected: the array and the scalar borrowed the document's allocator but were
    // never made members of it.
    EXPECT_EQ(getValueFromJSON(document, allocator), Value(ValueMap{{"n", Value(3)}}));
}

TEST(Helper4ParseJSONTest, TheFourAccessorsReadTheEnvelopeOrGiveTheirDefault)
{
    rapidjson::Document reply;
    reply.Parse(R"({"list_size":3,"member":[1,2],"bean_type":"GameListInfo","bean":{"x":1}})");
    EXPECT_EQ(Helper4ParseJSON::getListSize(reply), 3u);
    EXPECT_EQ(Helper4ParseJSON::getMember(reply).Size(), 2u);
    EXPECT_EQ(&Helper4ParseJSON::getMember(reply), &reply["member"]) << "a reference into the reply";
    EXPECT_EQ(Helper4ParseJSON::getBeanType(reply), "GameListInfo");
    EXPECT_EQ(Helper4ParseJSON::getBeanData(reply)["x"].GetInt(), 1);

    // Three ways to have nothing to read: no members, a root that is not an object and so cannot
    // be searched by name, and members of the wrong type (-1 is not unsigned, 5 is not a string).
    for (const char* text : {R"({})", R"([1])", R"({"list_size":-1,"bean_type":5})"})
    {
        rapidjson::Document other;
        other.Parse(text);
        EXPECT_EQ(Helper4ParseJSON::getListSize(other), 0u) << text;
        // As getMember gives a reference, the null it refers to here has to outlive the call.
        EXPECT_TRUE(Helper4ParseJSON::getMember(other).IsNull()) << text;
        EXPECT_EQ(Helper4ParseJSON::getBeanType(other), "") << text;
        EXPECT_TRUE(Helper4ParseJSON::getBeanData(other).IsNull()) << text;
    }
}

} // namespace
