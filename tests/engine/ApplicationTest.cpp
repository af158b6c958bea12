/*
 * Checks that the application turns state changes into hook calls once each and in a fixed order,
 * and which links it agrees to open. A small subclass logs its hooks into a list, and the tests
 * compare that whole list, so an extra, missing or misplaced call fails. Entering the background
 * also pauses the Director, a singleton that the fixture resets around each test.
 */
#include "engine/runtime/Application.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/runtime/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class TracingApp : public engine::Application
{
  public:
    // One test's trace sink writes here too, so hooks and trace events share a single order.
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching() override
    {
        calls.push_back("start");
        return true;
    }
    void applicationDidEnterBackground() override
    {
        calls.push_back("background");
    }
    void applicationWillEnterForeground() override
    {
        calls.push_back("foreground");
    }
    void applicationWillTerminate() override
    {
        calls.push_back("terminate");
    }
};

class ApplicationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        engine::Director::getInstance()->reset();
        // Set after the reset, so that the reset cannot undo it.
        engine::Director::getInstance()->setHeadless(true);
    }
    void TearDown() override
    {
        engine::Director::getInstance()->reset();
    }
};

TEST_F(ApplicationTest, HooksRunOncePerChangeOfStateAndDriveTheFrameLoop)
{
    TracingApp app;
    EXPECT_EQ(engine::Application::getInstance(), &app);
    EXPECT_TRUE(app.start());
    // A repeated start still reports success but must not run the launch hook again.
    EXPECT_TRUE(app.start());
    app.enterBackground();
    app.enterBackground();
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    app.enterForeground();
    app.enterForeground();
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    app.terminate();
    app.terminate();
    app.enterBackground(); // after the end: nothing
    EXPECT_EQ(app.calls, (std::vector<std::string>{"start", "background", "foreground", "terminate"}));
}

TEST_F(ApplicationTest, TheTraceToldOfBackgroundBeforeItsHookAndOfForegroundAfterIt)
{
    TracingApp app;
    app.start();
    // Installed after start, so only later events are logged. The sink refers to the local app and
    // must be cleared before app goes out of scope.
    engine::Trace::setSink(
        [&app](const std::string& kind, const engine::TraceFields&) { app.calls.push_back("trace " + kind); });
    app.enterBackground();
    app.enterBackground();
    app.enterForeground();
    app.terminate();
    engine::Trace::setSink(nullptr);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"start", "trace background", "background", "foreground",
                                                   "trace foreground", "terminate"}));
}

TEST_F(ApplicationTest, OpenUrlTakesOnlyPlainWebLinks)
{
    TracingApp app;
    // The scheme is matched regardless of case. A space, a line break or a missing host gets a
    // link refused even under https.
    const struct
    {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://example.org/game?id=3", true},
        {"HTTP://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n", false},
        {"https://", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app.openURL(c.url), c.accepted) << c.url;
    // The six refused links after this one must leave the stored link alone, and its capitals are
    // kept as given.
    EXPECT_EQ(app.getLastOpenedURL(), "HTTP://example.org");
}

} // namespace
