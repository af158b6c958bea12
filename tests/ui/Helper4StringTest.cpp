/*
 * Checks the string helpers against exact results, with the weight on edge cases: empty text,
 * empty delimiters and search strings, multi-byte characters and an embedded zero byte. The last
 * test formats numbers under several LC_ALL values; it changes the process environment between
 * calls and removes the variable at the end, so the order of its steps matters.
 */
#include "ui/Helper4String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <locale>
#include <stdexcept>

namespace
{

using Parts = std::vector<std::string>;

// Each delimiter found, scanning left to right without overlap, adds one part: "a,b,,c," has four
// commas and gives five parts, the last one empty. Empty text is the exception and gives no part
// at all.
TEST(Helper4StringTest, SplitStringTable)
{
    const struct
    {
        // A std::string, because the last row holds a zero byte at which a plain C string would
        // end.
        std::string text;
        std::string delimiter;
        Parts expected;
    } cases[] = {
        {"a,b,,c,", ",", {"a", "b", "", "c", ""}},
        {",x", ",", {"", "x"}},
        {"abc", ",", {"abc"}},
        {"", ",", {}},
        {",", ",", {"", ""}},
        {"k=v; a=b", "; ", {"k=v", "a=b"}},
        {"a;b; c", "; ", {"a;b", "c"}}, // a lone ';' is not the delimiter
        {"Set-Cookie: id=1", ": ", {"Set-Cookie", "id=1"}},
        {"aaaa", "aa", {"", "", ""}},
        {"abc", "", {"abc"}}, // empty delimiter: the text unsplit
        {std::string("a\0b", 3), std::string("\0", 1), {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Helper4String::splitString(c.text, c.delimiter), c.expected) << '"' << c.text << '"';
}

TEST(Helper4StringTest, FileNameReplaceCaseAndContain)
{
    EXPECT_EQ(Helper4String::getFileNameFromPath("icons/12.png"), "12.png");
    EXPECT_EQ(Helper4String::getFileNameFromPath("/data/a/b.sav"), "b.sav");
    EXPECT_EQ(Helper4String::getFileNameFromPath("12.png"), "12.png");
    EXPECT_EQ(Helper4String::getFileNameFromPath("icons/"), "");
    EXPECT_EQ(Helper4String::getFileNameFromPath("dir\\file.png"), "dir\\file.png"); // only '/' separates

    const struct
    {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    } replacements[] = {
        {"aa", "a", "aa", "aaaa"}, // inserted text is never searched again
        {"banana", "an", "", "ba"}, {"x.y.z", ".", "::", "x::y::z"},
        {"abc", "zz", "q", "abc"},  {"abc", "", "q", "abc"}, // empty search: unchanged
        {"", "a", "b", ""},
    };
    for (const auto& r : replacements)
        EXPECT_EQ(Helper4String::replaceString(r.text, r.search, r.replacement), r.expected) << r.text;

    EXPECT_EQ(Helper4String::upcaseOrLowcaseString("Fonts/A.TTF", 0), "fonts/a.ttf");
    EXPECT_EQ(Helper4String::upcaseOrLowcaseString("Fonts/A.TTF", 1), "FONTS/A.TTF");
    EXPECT_EQ(Helper4String::upcaseOrLowcaseString("Ünï Ω-z", 1), "ÜNï Ω-Z"); // multi-byte bytes untouched
    // Mode 7 acts like mode 0: B is lowered, while the two bytes of À stay as they are.
    EXPECT_EQ(Helper4String::upcaseOrLowcaseString("ÀB", 7), "Àb");

    EXPECT_TRUE(Helper4String::isStringContain("abc", ""));
    EXPECT_TRUE(Helper4String::isStringContain("abc", "bc"));
    EXPECT_FALSE(Helper4String::isStringContain("abc", "abcd"));
    EXPECT_FALSE(Helper4String::isStringContain("", "a"));
}

TEST(Helper4StringTest, FormatWithCommasFollowsTheUserLocale)
{
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Helper4String::FormatWithCommas(-987), "-987");
    EXPECT_EQ(Helper4String::FormatWithCommas(1000), "1000");
    // INT_MIN has no positive counterpart in an int, so a formatter that negated its argument
    // first would overflow on it.
    EXPECT_EQ(Helper4String::FormatWithCommas(INT_MIN), "-2147483648");

    // A locale name the system lacks must not escape as an exception.
    ::setenv("LC_ALL", "xx_NOWHERE.bogus", 1);
    EXPECT_EQ(Helper4String::FormatWithCommas(1234567), "1234567");

    // Grouping by three with a comma, where such a locale is installed.
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    // std::locale("") reads the environment and throws when the system lacks the named locale. The
    // probe tells a missing locale from a formatting error; without the locale the comma check is
    // skipped and the test still passes.
    bool installed = true;
    try
    {
        std::locale probe("");
    }
    catch (const std::runtime_error&)
    {
        installed = false;
    }
    if (installed)
    {
        EXPECT_EQ(Helper4String::FormatWithCommas(1000), "1,000");
    }
    ::unsetenv("LC_ALL");
}

} // namespace
