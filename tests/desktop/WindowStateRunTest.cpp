// The built game keeps its window's place in settings.db of its data folder: a windowed run (SDL's
// dummy video driver, one 1024 x 768 display) opens at the saved place, brought back onto the
// display, and saves it at the end; a headless run neither reads nor writes it.

#include "ProcessSupport.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace
{

using Record = std::map<std::string, std::string>;
const char* const KEYS[] = {"window.x",      "window.y",         "window.width",
                            "window.height", "window.maximized", "window.fullscreen"};

class WindowStateRunTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        scratch = processtest::makeTempDir("tilvane-window-run-test");
        ASSERT_FALSE(scratch.empty());
        data = scratch + "/data";
        std::filesystem::create_directories(data);
    }
    void TearDown() override
    {
        store().close();
        engine::FileUtils::getInstance().setWritablePath("");
        std::filesystem::remove_all(scratch);
    }
    engine::KeyValueStore& store()
    {
        engine::FileUtils::getInstance().setWritablePath(data);
        return engine::KeyValueStore::getInstance();
    }
    // The window keys the data folder holds now (the store is closed again for the game's run).
    Record windowKeys()
    {
        Record record;
        for (const char* key : KEYS)
            if (store().hasKey(key))
                record[key] = store().getStringForKey(key);
        store().close();
        return record;
    }
    void plant(const Record& record)
    {
        for (const auto& [key, value] : record)
            ASSERT_TRUE(store().setStringForKey(key, value));
        store().close();
    }
    processtest::Result game(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), TILVANE_EXE);
        arguments.insert(arguments.end(), {"--data-dir", data});
        return processtest::run(arguments, scratch, "", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    }

    std::string scratch;
    std::string data;
};

TEST_F(WindowStateRunTest, AWindowedRunOpensOnTheDisplayThereIsAndSavesItsPlaceAtTheEnd)
{
    // Last closed on a second display that is not there any more.
    plant({{"window.x", "2600"},
           {"window.y", "-300"},
           {"window.width", "360"},
           {"window.height", "640"},
           {"window.maximized", "0"},
           {"window.fullscreen", "0"}});
    const processtest::Result run = game({"--frames", "10"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(windowKeys(), (Record{{"window.x", std::to_string((1024 - 360) / 2)},
                                    {"window.y", std::to_string((768 - 640) / 2)},
                                    {"window.width", "360"},
                                    {"window.height", "640"},
                                    {"window.maximized", "0"},
                                    {"window.fullscreen", "0"}}));
}

TEST_F(WindowStateRunTest, AHeadlessRunLeavesTheWindowKeysAlone)
{
    const processtest::Result fresh = game({"--headless", "--frames", "30"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(windowKeys(), Record{}) << "a headless run writes no window place";

    const Record planted{{"window.x", "2600"},     {"window.y", "-300"},      {"window.width", "360"},
                         {"window.height", "640"}, {"window.maximized", "1"}, {"window.fullscreen", "1"}};
    plant(planted);
    const processtest::Result run = game({"--headless", "--frames", "30"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(windowKeys(), planted) << "not corrected, not overwritten";
}

} // namespace
