/*
 * Checks how a Value reads as another type, how its containers copy and compare, and how Trace
 * passes records to a sink. The Value tests build a value from one kind and read it back through
 * the accessors of others, so conversion rules are pinned by their results. The Trace test
 * installs a sink in shared static state and has to remove it again before it ends.
 */
#include "engine/base/Value.h"
#include "engine/base/Trace.h"

#include <gtest/gtest.h>

#include <climits>

using engine::Value;
using engine::ValueMap;
using engine::ValueMapIntKey;
using engine::ValueVector;

namespace
{

TEST(ValueTest, TextReadsAsNumbersTheWayAtolDoes)
{
    struct Case
    {
        const char* text;
        int asInt;
        double asDouble;
        bool asBool;
    };
    // Leading spaces are skipped and reading stops at the first character that is no digit, so
    // "12abc" gives 12. Truth follows the text, not the number: "abc" reads as 0 yet is true,
    // while "", "0" and "false" are false. Too large an int stops at INT_MAX, though the double
    // keeps the whole number.
    const Case cases[] = {
        {"42", 42, 42.0, true},   {"  -7", -7, -7.0, true}, {"12abc", 12, 12.0, true},
        {"abc", 0, 0.0, true},    {"", 0, 0.0, false},      {"0", 0, 0.0, false},
        {"false", 0, 0.0, false}, {"3.75", 3, 3.75, true},  {"99999999999", INT_MAX, 99999999999.0, true},
    };
    for (const Case& c : cases)
    {
        const Value v(c.text);
        EXPECT_EQ(v.asInt(), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(v.asDouble(), c.asDouble) << c.text;
        EXPECT_EQ(v.asBool(), c.asBool) << c.text;
        EXPECT_EQ(v.asString(), c.text);
    }
}

TEST(ValueTest, NumbersConvertBetweenKindsAndToText)
{
    EXPECT_EQ(Value(3.9f).asInt(), 3);
    EXPECT_EQ(Value(true).asInt(), 1);
    EXPECT_EQ(Value(static_cast<unsigned char>(200)).asInt(), 200);
    EXPECT_EQ(Value(4000000000u).asUnsignedInt(), 4000000000u);
    EXPECT_EQ(Value(1e30).asInt(), INT_MAX); // no undefined cast
    EXPECT_EQ(Value(0.5f).asString(), "0.5");
    EXPECT_EQ(Value(-12).asString(), "-12");
    EXPECT_EQ(Value(false).asString(), "false");
    EXPECT_EQ(Value(2.25).asFloat(), 2.25f);
    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value().asInt(), 0);
    EXPECT_EQ(Value().asString(), "");
    // A null text pointer makes a value of type NONE, not an empty string.
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).getType(), Value::Type::NONE);
}

TEST(ValueTest, ContainersCopyDeeplyAndCompareByContent)
{
    ValueMap inner{{"score", Value(10)}, {"name", Value("x")}};
    Value original(ValueVector{Value(1), Value(inner), Value(ValueMapIntKey{{5, Value(2.5)}})});
    Value copy = original;
    EXPECT_EQ(copy, original);
    // The write goes two containers deep, so a copy that shared its inner map would change the
    // original's 10 as well.
    copy.asValueVector()[1].asValueMap()["score"] = Value(11);
    EXPECT_NE(copy, original);
    EXPECT_EQ(original.asValueVector()[1].asValueMap().at("score").asInt(), 10);
    EXPECT_EQ(copy.asValueVector()[2].asIntKeyMap().at(5).asDouble(), 2.5);

    // Same number, different kinds: not equal.
    EXPECT_NE(Value(1), Value(1u));
    // Self-assignment from inside one's own container.
    Value nested(ValueVector{Value(ValueVector{Value(7)})});
    // The source lives inside the vector that the assignment replaces, so its content has to be
    // taken out before the old vector is released.
    nested = nested.asValueVector()[0];
    EXPECT_EQ(nested.asValueVector()[0].asInt(), 7);
}

TEST(ValueTest, ContainerAccessOfAnotherTypeGivesEmptyOrConverts)
{
    const Value number(3);
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asIntKeyMap().empty());
    // Without const, asking for a map turns the number into an empty map in place and the 3 is
    // lost; the const reads above leave it alone.
    Value changing(3);
    changing.asValueMap()["k"] = Value("v");
    EXPECT_EQ(changing.getType(), Value::Type::MAP);
    EXPECT_EQ(changing.asValueMap().at("k").asString(), "v");
}

} // namespace

TEST(TraceTest, RecordsReachTheSinkInOrderAndNothingWithoutOne)
{
    using engine::Trace;
    engine::Trace::record("before", {{"n", engine::Value(1)}}); // no sink: dropped
    std::vector<std::string> seen;
    // The sink holds a reference to the local vector, so it must be unset before the vector goes
    // out of scope.
    Trace::setSink([&](const std::string& kind, const engine::TraceFields& fields) {
        seen.push_back(kind + ":" + (fields.empty() ? "" : fields[0].first));
        Trace::record("nested"); // from inside the sink: dropped, no recursion
    });
    EXPECT_TRUE(Trace::isOn());
    Trace::record("deal", {{"board", engine::Value("x")}, {"tray", engine::Value()}});
    Trace::record("quit");
    Trace::setSink(nullptr);
    EXPECT_FALSE(Trace::isOn());
    Trace::record("after");
    EXPECT_EQ(seen, (std::vector<std::string>{"deal:board", "quit:"}));
}
