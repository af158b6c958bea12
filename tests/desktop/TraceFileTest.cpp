// The trace's line format: every value the game records becomes valid JSON that reads back as
// what was recorded, numbers in their shortest form.

#include "desktop/TraceFile.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{

TEST(TraceFileTest, EachValueIsWrittenAsTheJsonThatReadsBackAsIt)
{
    struct Case
    {
        engine::Value value;
        const char* json;
    };
    // 4294967295 is the largest 32-bit unsigned value and must not turn into -1. A whole double
    // loses its fraction, so 2.0 gives "2". JSON has no NaN or infinity, so both become null. In
    // the string, quotes, backslash and control characters are escaped, while é stays as it is.
    const Case cases[] = {
        {engine::Value(), "null"},
        {engine::Value(true), "true"},
        {engine::Value(-12), "-12"},
        {engine::Value(4294967295u), "4294967295"},
        {engine::Value(0.15f), "0.15"}, // the float's own digits, not 0.15000000596046448
        {engine::Value(0.1), "0.1"},
        {engine::Value(2.0), "2"},
        {engine::Value(1e300), "1e+300"},
        {engine::Value(std::numeric_limits<double>::quiet_NaN()), "null"},
        {engine::Value(std::numeric_limits<float>::infinity()), "null"},
        {engine::Value("a \"b\" \\ c\n\t\x01 é"), R"("a \"b\" \\ c\n\t\u0001 é")"},
        {engine::Value(engine::ValueVector{engine::Value(1), engine::Value("x"), engine::Value(false)}),
         R"([1,"x",false])"},
    };
    for (const Case& c : cases)
    {
        const std::string line = TraceFile::formatLine(0.05, "kind", {{"v", c.value}});
        EXPECT_EQ(line, std::string(R"({"t":0.05,"ev":"kind","v":)") + c.json + "}");
        // Parsing checks the line independently of the expected text, which could itself be
        // invalid JSON.
        rapidjson::Document parsed;
        parsed.Parse(line.c_str());
        EXPECT_FALSE(parsed.HasParseError()) << line;
    }
}

TEST(TraceFileTest, GameTimeIsWrittenToTheMicrosecondWithoutTheNoiseOfItsSum)
{
    // Adds up 79 frames of 1/60 s, each a float widened to double, so the sum is slightly off
    // 79/60 = 1.31666...; rounded to six decimals it must read 1.316667.
    double time = 0.0;
    for (int frame = 0; frame < 79; ++frame)
        time += static_cast<double>(1.0f / 60.0f);
    EXPECT_EQ(TraceFile::formatLine(time, "quit", {}), R"({"t":1.316667,"ev":"quit"})");
    EXPECT_EQ(TraceFile::formatLine(0.0, "start", {}), R"({"t":0,"ev":"start"})");
    EXPECT_EQ(TraceFile::formatLine(3.0, "x", {{"a", engine::Value(1)}, {"b", engine::Value(2)}}),
              R"({"t":3,"ev":"x","a":1,"b":2})")
        << "fields keep their order";
}


// The browser's trace: the same line on the standard output after the prefix a page's test looks
// for, with or without a file beside it, and nothing once closed.
TEST(TraceFileTest, ConsoleTraceWritesEachRecordAsOnePrefixedLine)
{
    TraceFile trace;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(trace.open("", true));
    engine::Trace::record("synced");
    engine::Trace::record("drop", {{"slot", engine::Value(1)}});
    trace.close();
    engine::Trace::record("after");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string expected = std::string("tilvane-trace ") + TraceFile::formatLine(0.0, "synced", {}) + "\n" +
                                 "tilvane-trace " + TraceFile::formatLine(0.0, "drop", {{"slot", engine::Value(1)}}) +
                                 "\n";
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(engine::Trace::isOn());
}

} // namespace
