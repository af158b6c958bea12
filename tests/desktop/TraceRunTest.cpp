// `tilvane --trace FILE` through the built executable: every line one JSON record, written as the
// events happen (a crash keeps every line before it), and the same run frame for frame whether
// the headless frames are drawn or not.

#include "ProcessSupport.h"
#include "TraceSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using tracetest::isArrayOf;

// The play-test board (the gameplay layer alone, seed 7): two blocks that fit, a trip to the
// background, one block that does not fit. Tray slots lie at x = 130, 320, 510, y = 220.
const char* const PLAY_SCRIPT = "wait 1\n"
                                "drag 320 220 320 600 0.3\n"
                                "wait 0.5\n"
                                "drag 130 220 200 500 0.3\n"
                                "wait 0.5\n"
                                "background\n"
                                "wait 0.2\n"
                                "foreground\n"
                                "drag 510 220 400 700\n"
                                "wait 1\n";

class TraceRunTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = processtest::makeTempDir("tilvane-trace-run");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
    }

    // A headless play-test run of `script` tracing into dir/NAME.jsonl, with its own data folder.
    processtest::Result play(const std::string& name, const std::string& script, std::vector<std::string> more = {})
    {
        const std::string scriptPath = dir + "/" + name + ".txt";
        std::ofstream(scriptPath) << script;
        std::filesystem::remove_all(dir + "/data-" + name);
        std::vector<std::string> argv{TILVANE_EXE,   "--headless",
                                      "--play-test", "--verbose",
                                      "--data-dir",  dir + "/data-" + name,
                                      "--trace",     dir + "/" + name + ".jsonl",
                                      "--script",    scriptPath};
        argv.insert(argv.end(), more.begin(), more.end());
        return processtest::run(argv, dir, dir);
    }

    std::string dir;
};

bool isText(const rapidjson::Value& value)
{
    return value.IsString();
}

bool isBool(const rapidjson::Value& value)
{
    return value.IsBool();
}

TEST_F(TraceRunTest, EveryEventIsOneLineWithItsFieldsInTheOrderItHappened)
{
    const processtest::Result run = play("play", PLAY_SCRIPT, {"--seed", "7"});
    ASSERT_EQ(run.status, 0) << run.err;
    const tracetest::Trace trace = tracetest::read(dir + "/play.jsonl");
    ASSERT_GE(trace.records.size(), 4u) << trace.text;

    double last = 0.0;
    for (const rapidjson::Document& record : trace.records)
    {
        EXPECT_GE(record["t"].GetDouble(), last) << "time runs backwards: " << trace.text;
        last = record["t"].GetDouble();
    }

    const rapidjson::Document& start = trace.records.front();
    EXPECT_STREQ(start["ev"].GetString(), "start");
    EXPECT_EQ(start["t"].GetDouble(), 0.0);
    ASSERT_TRUE(start.HasMember("version") && start["version"].IsString());
    const processtest::Result version = processtest::run({TILVANE_EXE, "--version"}, dir);
    EXPECT_EQ(version.out, std::string("tilvane ") + start["version"].GetString() + "\n");
    ASSERT_TRUE(start.HasMember("seed") && start["seed"].IsUint());
    EXPECT_EQ(start["seed"].GetUint(), 7u);

    // The screen is named as it comes, ahead of the deal it makes on entering.
    const size_t scene = trace.find("scene");
    ASSERT_LT(scene, trace.records.size());
    EXPECT_STREQ(trace.records[scene]["name"].GetString(), "ScenePlayTest");
    const size_t deal = trace.find("deal");
    ASSERT_LT(deal, trace.records.size());
    EXPECT_LT(scene, deal);
    const rapidjson::Document& dealt = trace.records[deal];
    EXPECT_TRUE(dealt.HasMember("board") && dealt["board"].IsString() && dealt["board"].GetStringLength() > 0);
    EXPECT_TRUE(isArrayOf(dealt, "tray", 3, isText));
    EXPECT_TRUE(isArrayOf(dealt, "released", 3, isBool));

    // Each drop; a fitting one is scored and then shows the board without its full lines.
    const auto drops = trace.of("drop");
    ASSERT_EQ(drops.size(), 3u) << trace.text;
    int fitting = 0;
    for (size_t i = 0; i < trace.records.size(); ++i)
    {
        const rapidjson::Document& record = trace.records[i];
        if (std::string(record["ev"].GetString()) != "drop")
            continue;
        ASSERT_TRUE(record["slot"].IsInt() && record["rowOffset"].IsInt() && record["columnOffset"].IsInt() &&
                    record["fits"].IsBool())
            << trace.text;
        EXPECT_GE(record["slot"].GetInt(), 0);
        EXPECT_LE(record["slot"].GetInt(), 2);
        if (!record["fits"].GetBool())
        {
            EXPECT_NE(std::string(trace.records[i + 1]["ev"].GetString()), "score");
            continue;
        }
        ++fitting;
        ASSERT_LT(i + 2, trace.records.size());
        const rapidjson::Document& score = trace.records[i + 1];
        EXPECT_STREQ(score["ev"].GetString(), "score");
        EXPECT_TRUE(score["points"].IsInt() && score["points"].GetInt() > 0);
        EXPECT_TRUE(score["rows"].IsArray() && score["columns"].IsArray());
        const rapidjson::Document& board = trace.records[i + 2];
        EXPECT_STREQ(board["ev"].GetString(), "board");
        EXPECT_TRUE(board["matrix"].IsString());
        EXPECT_STRNE(board["matrix"].GetString(), dealt["board"].GetString());
    }
    EXPECT_EQ(fitting, 2);

    // Every sound started (a block taken, placed, sent back), each with its own id.
    const auto sounds = trace.of("sound");
    ASSERT_GE(sounds.size(), 6u) << trace.text;
    int lastId = -1;
    for (const rapidjson::Document* sound : sounds)
    {
        EXPECT_EQ(std::string((*sound)["file"].GetString()).rfind("sounds/", 0), 0u);
        ASSERT_TRUE((*sound)["id"].IsInt());
        EXPECT_GT((*sound)["id"].GetInt(), lastId);
        lastId = (*sound)["id"].GetInt();
    }

    // The life cycle: "background" before what its hook does, "foreground" after its hook, and
    // the normal end last, after the destroy hook's write-out.
    const size_t background = trace.find("background");
    ASSERT_LT(background + 2, trace.records.size()) << trace.text;
    EXPECT_STREQ(trace.records[background + 1]["ev"].GetString(), "writeout");
    EXPECT_TRUE(trace.records[background + 1]["keys"].IsInt() && trace.records[background + 1]["keys"].GetInt() > 0);
    EXPECT_STREQ(trace.records[background + 2]["ev"].GetString(), "foreground");
    const std::vector<std::string> kinds = trace.kinds();
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2], "writeout");
    EXPECT_EQ(kinds.back(), "quit");
}

TEST_F(TraceRunTest, WithoutASeedTheStartSaysNull)
{
    const processtest::Result run = play("noseed", "wait 0.1\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const tracetest::Trace trace = tracetest::read(dir + "/noseed.jsonl");
    ASSERT_FALSE(trace.records.empty());
    ASSERT_TRUE(trace.records.front().HasMember("seed"));
    EXPECT_TRUE(trace.records.front()["seed"].IsNull());
}

TEST_F(TraceRunTest, ACrashLeavesEveryLineWrittenBeforeIt)
{
    // Killed right after the background's write-out: no destroy hook, no quit, and no line lost
    // or cut (each one reached the file when it was written).
    const processtest::Result crashed =
        play("crash", "wait 1\ndrag 320 220 320 600 0.3\nwait 0.5\nbackground\ncrash\n", {"--seed", "7"});
    EXPECT_EQ(crashed.signal, SIGKILL);
    const tracetest::Trace trace = tracetest::read(dir + "/crash.jsonl");
    const std::vector<std::string> kinds = trace.kinds();
    ASSERT_GE(kinds.size(), 3u) << trace.text;
    EXPECT_EQ(kinds.front(), "start");
    EXPECT_EQ(kinds[kinds.size() - 2], "background");
    EXPECT_EQ(kinds.back(), "writeout");
    EXPECT_LT(trace.find("drop"), kinds.size());
    EXPECT_EQ(trace.find("quit"), kinds.size());
}

// "headless run ended after N frames (...); K drawn" of a --verbose run; -1s when it is missing.
std::pair<long, long> framesRunAndDrawn(const std::string& log)
{
    const std::string head = "headless run ended after ";
    const size_t at = log.find(head);
    const size_t semicolon = log.find("); ", at);
    if (at == std::string::npos || semicolon == std::string::npos)
        return {-1, -1};
    return {std::stol(log.substr(at + head.size())), std::stol(log.substr(semicolon + 3))};
}

TEST_F(TraceRunTest, DrawnOrNotTheRunIsTheSameFrameForFrame)
{
    // A screenshot midway and one at the end: the only frames whose picture anyone reads.
    const std::string script = std::string(PLAY_SCRIPT) + "screenshot mid.png\nwait 0.5\n";
    const processtest::Result skipped = play("skipped", script, {"--seed", "3", "--screenshot", "end-skipped.png"});
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    std::filesystem::rename(dir + "/mid.png", dir + "/mid-skipped.png");
    const processtest::Result drawn =
        play("drawn", script, {"--seed", "3", "--screenshot", "end-drawn.png", "--draw-all"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;

    const std::string skippedTrace = processtest::slurp(dir + "/skipped.jsonl");
    EXPECT_GT(tracetest::read(dir + "/skipped.jsonl").of("drop").size(), 0u);
    EXPECT_EQ(skippedTrace, processtest::slurp(dir + "/drawn.jsonl"));
    // The pictures read are the same pictures.
    EXPECT_EQ(processtest::slurp(dir + "/mid-skipped.png"), processtest::slurp(dir + "/mid.png"));
    EXPECT_EQ(processtest::slurp(dir + "/end-skipped.png"), processtest::slurp(dir + "/end-drawn.png"));
    EXPECT_EQ(processtest::slurp(dir + "/end-skipped.png").substr(1, 3), "PNG");

    const auto [framesSkipped, drawnSkipped] = framesRunAndDrawn(skipped.err);
    const auto [framesAll, drawnAll] = framesRunAndDrawn(drawn.err);
    EXPECT_EQ(framesSkipped, framesAll) << skipped.err;
    EXPECT_GT(framesAll, 200);
    EXPECT_EQ(drawnAll, framesAll) << drawn.err;
    EXPECT_EQ(drawnSkipped, 2) << skipped.err; // the two screenshots
}

} // namespace
