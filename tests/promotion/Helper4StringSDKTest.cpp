/*
 * Pins down the string helpers with literal inputs: one test covers splitting, file names, case
 * change, containment and number formatting, the other replacement on engine strings. The
 * replacement test runs a table of cases and checks ownership as well as text, so it ends by
 * emptying the shared autorelease pool it inspected.
 */
#include "promotion/Helper4StringSDK.h"

#include "engine/base/Ref.h"
#include "engine/base/RefString.h"

#include <gtest/gtest.h>

namespace
{

using SDKOrv::Helper4StringSDK;

TEST(Helper4StringSDKTest, SameBehaviourAsTheGameHelpers)
{
    using Parts = std::vector<std::string>;
    // The header splits of the service client.
    EXPECT_EQ(Helper4StringSDK::splitString("a\nb\n", "\n"), (Parts{"a", "b", ""}));
    EXPECT_EQ(Helper4StringSDK::splitString("sid=1; Path=/", "; "), (Parts{"sid=1", "Path=/"}));
    EXPECT_EQ(Helper4StringSDK::splitString("Set-Cookie:x", ":"), (Parts{"Set-Cookie", "x"}));
    // Empty text gives no parts at all, whereas the trailing separator in "a\nb\n" above still
    // yields a third, empty part.
    EXPECT_EQ(Helper4StringSDK::splitString("", ","), Parts{});
    EXPECT_EQ(Helper4StringSDK::splitString("abc", ""), Parts{"abc"});
    EXPECT_EQ(Helper4StringSDK::getFileNameFromPath("icons/12.png"), "12.png");
    EXPECT_EQ(Helper4StringSDK::getFileNameFromPath("icons/"), "");
    EXPECT_EQ(Helper4StringSDK::upcaseOrLowcaseString("Fonts/A.TTF", 0), "fonts/a.ttf");
    EXPECT_EQ(Helper4StringSDK::upcaseOrLowcaseString("Fonts/A.TTF", 1), "FONTS/A.TTF");
    EXPECT_TRUE(Helper4StringSDK::isStringContain("abc", ""));
    EXPECT_FALSE(Helper4StringSDK::isStringContain("abc", "abcd"));
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(Helper4StringSDK::FormatWithCommas(-987), "-987");
    ::unsetenv("LC_ALL");
}

TEST(Helper4StringSDKTest, ReplaceCCStringMakesANewPooledStringAndKeepsItsArguments)
{
    // In the first row the inserted text is not searched again: each of the two letters in "aa"
    // becomes "aa", which gives four.
    const struct
    {
        const char* source;
        const char* search;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"aa", "a", "aa", "aaaa"},
        {"http://host/pub/x", "/pub", "/api", "http://host/api/x"},
        {"abc", "", "q", "abc"}, // empty search: unchanged
        {"abc", "zz", "q", "abc"},
    };
    auto& pool = engine::AutoreleasePool::getInstance();
    for (const auto& c : cases)
    {
        engine::RefString* source = engine::RefString::create(c.source);
        engine::RefString* search = engine::RefString::create(c.search);
        engine::RefString* replacement = engine::RefString::create(c.replacement);
        engine::RefString* result = Helper4StringSDK::replaceCCString(source, search, replacement);
        ASSERT_NE(result, nullptr);
        // Holds for the unchanged rows too, so a caller may not take pointer equality as a sign
        // that nothing was replaced.
        EXPECT_NE(result, source);
        EXPECT_EQ(result->getString(), c.expected);
        EXPECT_TRUE(pool.contains(result));
        // The single reference is the pool's, so a result needed after the pool is cleared has to
        // be retained.
        EXPECT_EQ(result->getReferenceCount(), 1u);
        EXPECT_EQ(source->getString(), c.source);
        EXPECT_EQ(search->getString(), c.search);
        EXPECT_EQ(replacement->getString(), c.replacement);
    }
    // A missing object counts as empty text.
    EXPECT_EQ(Helper4StringSDK::replaceCCString(nullptr, nullptr, nullptr)->getString(), "");
    pool.clear();
}

} // namespace
