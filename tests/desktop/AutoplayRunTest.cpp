// `tilvane --headless --autoplay N --seed S --trace FILE` through the built executable: the player
// plays its games from the menu to the end, each ends with the game-over popup, every drop it
// makes fits, and the seed alone decides the run.

#include "ProcessSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// About 3 s a run in the sanitizer build.
constexpr int GAMES = 20;

class AutoplayRunTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = processtest::makeTempDir("tilvane-autoplay");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
    }

    // One run in a data folder of its own; returns the trace's lines but those of network replies
    // (their timing is the network's, not the seed's).
    std::vector<std::string> play(const std::string& name, int seed, processtest::Result& result)
    {
        const std::string trace = dir + "/" + name + ".jsonl";
        result =
            processtest::run({TILVANE_EXE, "--headless", "--window", "90x160", "--data-dir", dir + "/" + name,
                              "--autoplay", std::to_string(GAMES), "--seed", std::to_string(seed), "--trace", trace},
                             dir, dir);
        std::vector<std::string> lines;
        std::istringstream in(processtest::slurp(trace));
        for (std::string line; std::getline(in, line);)
            if (line.find("\"ev\":\"http\"") == std::string::npos)
                lines.push_back(line);
        return lines;
    }

    std::string dir;
};

bool has(const std::string& line, const std::string& text)
{
    return line.find(text) != std::string::npos;
}

TEST_F(AutoplayRunTest, PlaysEveryGameToItsPopupAndTheSeedDecidesTheRun)
{
    // The run is read through its trace: a build without --trace has nothing to show here.
    if (processtest::run({TILVANE_EXE, "--help"}, dir, dir).out.find("--trace") == std::string::npos)
        GTEST_SKIP() << "this build has no --trace";
    processtest::Result first;
    const std::vector<std::string> trace = play("first", 7, first);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_FALSE(trace.empty());
    EXPECT_TRUE(has(trace.back(), "\"ev\":\"quit\"")) << trace.back();

    // Each game: started (from the menu, then by replay), scored, over, its popup open.
    int games = 0;
    int gameOvers = 0;
    int popups = 0;
    int drops = 0;
    for (const std::string& line : trace)
    {
        if (has(line, "\"ev\":\"game\""))
        {
            EXPECT_EQ(games, popups) << "a game started before the last one's popup opened: " << line;
            ++games;
        }
        else if (has(line, "\"ev\":\"gameover\""))
        {
            ++gameOvers;
            EXPECT_EQ(gameOvers, games) << line;
        }
        else if (has(line, "\"ev\":\"popup\",\"name\":\"PopupOutOfMove\",\"state\":\"shown\""))
        {
            ++popups;
            EXPECT_EQ(popups, gameOvers) << line;
        }
        else if (has(line, "\"ev\":\"drop\""))
        {
            ++drops;
            EXPECT_TRUE(has(line, "\"fits\":true")) << "the player's drop did not land on its offset: " << line;
        }
    }
    EXPECT_EQ(games, GAMES);
    EXPECT_EQ(gameOvers, GAMES);
    EXPECT_EQ(popups, GAMES);
    EXPECT_GT(drops, GAMES * 10);

    // The rules hold over the whole run (scores add up, boards follow the drops, the best score).
    const std::string check = std::string("python3 ") + TILVANE_SOURCE_DIR + "/tools/check-trace.py " + dir +
                              "/first.jsonl --all-fit --games " + std::to_string(GAMES) + " > " + dir +
                              "/check.txt 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << processtest::slurp(dir + "/check.txt");

    processtest::Result again;
    EXPECT_EQ(play("again", 7, again), trace);
    EXPECT_EQ(again.status, 0) << again.err;
    processtest::Result other;
    EXPECT_NE(play("other", 8, other), trace);
    EXPECT_EQ(other.status, 0) << other.err;
}

TEST_F(AutoplayRunTest, NeedsAHeadlessRunWithoutAScript)
{
    for (const std::vector<std::string>& argv : {
             std::vector<std::string>{TILVANE_EXE, "--autoplay", "1"},
             std::vector<std::string>{TILVANE_EXE, "--headless", "--autoplay", "1", "--script", dir + "/s.txt"},
             std::vector<std::string>{TILVANE_EXE, "--headless", "--autoplay", "0"},
         })
    {
        const processtest::Result result = processtest::run(argv, dir, dir);
        EXPECT_EQ(result.status, 2) << argv.back() << ": " << result.err;
        EXPECT_NE(result.err.find("--autoplay"), std::string::npos) << result.err;
    }
}

} // namespace
