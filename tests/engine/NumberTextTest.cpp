// Numbers as text on every host: the C++ library's conversions and the C library's forms the
// browser build uses instead must read and write the same numbers.

#include "engine/base/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using engine::number_text_detail::parseDoubleStrtod;
using engine::number_text_detail::shortestTextPrintf;

TEST(NumberTextTest, BothFormsWriteTheShortestTextThatReadsBackAsTheSameNumber)
{
    // The samples sit at the edges of the format: 5e-324 is the smallest positive double, and
    // 12345678901234567.0 lies above 2^53, where neighbouring doubles are 2 apart and the literal
    // itself is rounded.
    const double doubles[] = {0.1, -2.5, 1e300, 1e-7, 150000.0, 12345678901234567.0, 0.000123, 5e-324,
                              std::numeric_limits<double>::max(), 1.0 / 3.0};
    for (const double value : doubles)
    {
        double fromDesktop = 0.0;
        double fromFallback = 0.0;
        ASSERT_TRUE(engine::parseDouble(engine::shortestText(value), fromDesktop)) << value;
        // 17 significant digits are enough to tell any two doubles apart, as 9 are for floats
        // below.
        ASSERT_TRUE(engine::parseDouble(shortestTextPrintf(value, 17), fromFallback)) << value;
        EXPECT_EQ(fromDesktop, value);
        EXPECT_EQ(fromFallback, value);
        EXPECT_LE(shortestTextPrintf(value, 17).size(), engine::shortestText(value).size() + 2) << value;
    }
    // A float's own digits, not those of the double it widens to.
    const float floats[] = {0.15f, -3.3f, 1e-30f, 16777216.0f, std::numeric_limits<float>::max()};
    for (const float value : floats)
    {
        // Widened to double, 0.15f is about 0.15000000596, so a text made from the double's digits
        // would be longer than "0.15".
        EXPECT_EQ(shortestTextPrintf(static_cast<double>(value), 9), engine::shortestText(value)) << value;
        double back = 0.0;
        ASSERT_TRUE(engine::parseDouble(engine::shortestText(value), back));
        // The text is parsed as a double, and 0.15 as a double is not 0.15f, so the two are equal
        // only after narrowing.
        EXPECT_EQ(static_cast<float>(back), value);
    }
    EXPECT_EQ(engine::shortestText(0.15f), "0.15");
    EXPECT_EQ(shortestTextPrintf(std::numeric_limits<double>::infinity(), 17), "inf");
}

TEST(NumberTextTest, BothFormsReadOnlyAWholePlainNumber)
{
    struct Case
    {
        const char* text;
        bool read;
        double value;
    };
    // strtod by itself would take a leading space, a plus sign and hexadecimal, and would turn
    // 1e999 into infinity. The fallback has to refuse all of these, yet accept a written "inf".
    const Case cases[] = {
        {"1.5", true, 1.5},     {"-2", true, -2.0},      {".5", true, 0.5},     {"1e3", true, 1000.0},
        {"+1", false, 0.0},     {" 1", false, 0.0},      {"1 ", false, 0.0},    {"0x10", false, 0.0},
        {"-0x1p3", false, 0.0}, {"", false, 0.0},        {"-", false, 0.0},     {"1.5abc", false, 0.0},
        {"1e999", false, 0.0},  {"abc", false, 0.0},     {"inf", true, INFINITY},
    };
    for (const Case& c : cases)
    {
        // No case expects -7, so a result written in spite of a failed read shows up.
        double desktop = -7.0;
        double fallback = -7.0;
        EXPECT_EQ(engine::parseDouble(c.text, desktop), c.read) << c.text;
        EXPECT_EQ(parseDoubleStrtod(c.text, fallback), c.read) << c.text;
        EXPECT_EQ(desktop, c.read ? c.value : -7.0) << c.text; // untouched when not read
        EXPECT_EQ(fallback, c.read ? c.value : -7.0) << c.text;
    }
    double nan = 0.0;
    // NaN differs from itself and cannot go through the table's EXPECT_EQ. Both calls write the
    // same variable, so isnan looks at the fallback's result.
    EXPECT_TRUE(engine::parseDouble("nan", nan) && parseDoubleStrtod("nan", nan) && std::isnan(nan));
}

} // namespace
