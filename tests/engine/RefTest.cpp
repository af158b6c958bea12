#include "engine/base/Ref.h"

#include "engine/base/CancelToken.h"
#include "engine/base/RefString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

using namespace engine;

namespace
{

TEST(RefTest, LifeTokenIsCancelledWhenTheObjectGoesAndSharedByItsCopies)
{
    RefString* text = RefString::create("owner");
    text->retain();
    const CancelToken token = text->getLifeToken();
    const CancelToken again = text->getLifeToken();
    EXPECT_FALSE(token.isCancelled());
    text->release();
    AutoreleasePool::getInstance().clear(); // the last reference
    EXPECT_TRUE(token.isCancelled());
    EXPECT_TRUE(again.isCancelled());
    EXPECT_FALSE(CancelToken().isCancelled()) << "an empty token is never cancelled";
}

TEST(RefTest, TokenCopiesCrossThreadsAndSeeACancelFromAnyOfThem)
{
    CancelToken token = CancelToken::create();
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([token, i] {
            for (int n = 0; n < 1000; ++n)
            {
                CancelToken copy = token; // count traffic from every thread at once
                if (i == 0 && n == 500)
                    copy.cancel();
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_TRUE(token.isCancelled());
}

#ifndef NDEBUG
TEST(RefDeathTest, CountingOffTheMainThreadAsserts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    RefString* text = RefString::create("main thread only");
    EXPECT_DEATH(std::thread([text] { text->retain(); }).join(), "off the main thread");
    EXPECT_DEATH(std::thread([text] { text->release(); }).join(), "off the main thread");
    EXPECT_TRUE(Ref::isMainThread());
    AutoreleasePool::getInstance().clear();
}

TEST(RefDeathTest, WhenTheMainThreadEndsTheNextThreadThatCountsTakesOver)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a process of its own, so that the first Ref is made on a thread that then ends.
    EXPECT_EXIT(
        {
            RefString* left = nullptr;
            std::thread([&left] {
                left = RefString::create("made on a thread that ends");
                left->retain();
            }).join();
            // What the static caches do at process exit, which a VM runs on a thread of its own.
            left->release();
            AutoreleasePool::getInstance().clear();
            std::exit(Ref::isMainThread() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

} // namespace
