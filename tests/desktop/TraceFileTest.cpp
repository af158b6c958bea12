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
        rapidjson::Document parsed;
        parsed.Parse(line.c_str());
        EXPECT_FALSE(parsed.HasParseError()) << line;
    }
}

TEST(TraceFileTest, GameTimeIsWrittenToTheMicrosecondWithoutTheNoiseOfItsSum)
{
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

namespace
{

// Texts from outside (a service's icon URL) may hold any bytes; a trace reader that takes UTF-8,
// as JSON requires, must read every line. Each byte that is not part of well-formed UTF-8 becomes
// U+FFFD; well-formed sequences, up to four bytes, stay as they are.
TEST(TraceFileTest, BytesThatAreNoUtf8AreWrittenAsReplacementCharacters)
{
    const struct
    {
        const char* text;
        const char* json;
    } cases[] = {
        {"http://x/\xff.png", R"("http://x/\ufffd.png")"},
        {"\x80", R"("\ufffd")"},                              // a stray continuation byte
        {"a\xc3", R"("a\ufffd")"},                            // cut short at the end
        {"\xc3(", R"("\ufffd(")"},                            // cut short by another character
        {"\xc0\xaf", R"("\ufffd\ufffd")"},                    // an overlong "/"
        {"\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},          // overlong in three bytes
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},          // a surrogate
        {"\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"}, // above U+10FFFF
        {"\xf5", R"("\ufffd")"},
        {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf", "\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf\""},
    };
    for (const auto& c : cases)
    {
        const std::string line = TraceFile::formatLine(0.0, "http", {{"url", engine::Value(c.text)}});
        EXPECT_EQ(line, std::string(R"({"t":0,"ev":"http","url":)") + c.json + "}");
        rapidjson::Document parsed;
        parsed.Parse<rapidjson::kParseValidateEncodingFlag>(line.c_str());
        EXPECT_FALSE(parsed.HasParseError()) << line;
    }
}

} // namespace
