// `tilvane --trace FILE` through the built executable: every line one JSON record, written as the
// events happen (a crash keeps every line before it), and the same run frame for frame whether
// the headless frames are drawn or not.

#include "ProcessSupport.h"
#include "TraceSupport.h"
#include "tests/support/PromoService.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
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
        std::filesystem::remove_all(dir + "/data-" + name);
        more.push_back("--play-test");
        return run(name, script, "data-" + name, more);
    }
    // A headless run of the whole game (from its menu) on the data folder dir/DATA, which is kept.
    // Nothing listens at the promotion service's address: its request ends at once.
    processtest::Result run(const std::string& name, const std::string& script, const std::string& data,
                            std::vector<std::string> more = {})
    {
        const std::string scriptPath = dir + "/" + name + ".txt";
        std::ofstream(scriptPath) << script;
        std::vector<std::string> argv{TILVANE_EXE,
                                      "--headless",
                                      "--verbose",
                                      "--data-dir",
                                      dir + "/" + data,
                                      "--trace",
                                      dir + "/" + name + ".jsonl",
                                      "--script",
                                      scriptPath,
                                      "--service-url",
                                      "http://127.0.0.1:" + std::to_string(testsupport::PromoService::unusedPort())};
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

// The menu's play button in the design units of a 405 x 720 headless run (visible 639 x 1136).
const char* const TAP_PLAY = "tap 319 478\n";

// What a trace record holds, as compact JSON, for comparing one record with another.
std::string json(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

TEST_F(TraceRunTest, AGameFromTheMenuIsToldScreenByScreenAndResumedAsItWasLeft)
{
    const std::string script = std::string(TAP_PLAY) + "wait 1.5\n"
                                                       "drag 320 220 320 600 0.3\n"
                                                       "wait 0.5\n"
                                                       "drag 130 220 200 500 0.3\n"
                                                       "wait 0.5\n"
                                                       "key back\n" // the pause popup
                                                       "wait 1\n"
                                                       "key back\n" // closed, and the promotion popup follows
                                                       "wait 1\n"
                                                       "quit\n";
    const processtest::Result first = run("first", script, "data", {"--seed", "7"});
    ASSERT_EQ(first.status, 0) << first.err;
    const tracetest::Trace played = tracetest::read(dir + "/first.jsonl");

    // The menu: its music, its banner through the Java side, its request to the service.
    const size_t menu = played.find("scene");
    ASSERT_LT(menu, played.records.size());
    EXPECT_STREQ(played.records[menu]["name"].GetString(), "SceneMainMenu");
    const auto music = played.of("sound");
    ASSERT_FALSE(music.empty());
    EXPECT_STREQ((*music[0])["file"].GetString(), "sounds/bgm_title.mp3");
    bool banner = false;
    for (const rapidjson::Document* call : played.of("native"))
    {
        ASSERT_TRUE((*call)["method"].IsString() && (*call)["args"].IsArray()) << json(*call);
        banner = banner || std::string((*call)["method"].GetString()) == "showAd";
    }
    EXPECT_TRUE(banner) << played.text;
    const auto http = played.of("http");
    ASSERT_EQ(http.size(), 1u) << played.text;
    EXPECT_TRUE((*http[0])["status"].IsNull());
    // The play button: its analytics event, the gameplay scene, then the game it deals.
    size_t tracking = played.records.size();
    for (size_t i = played.find("native"); i < played.records.size(); i = played.find("native", i + 1))
        if (json(played.records[i]["args"]) == R"(["UX","MenuScene_Btn_Classic",1])")
            tracking = i;
    ASSERT_LT(tracking, played.records.size()) << played.text;
    EXPECT_STREQ(played.records[tracking]["method"].GetString(), "googleTracking");
    const size_t gameplay = played.find("scene", menu + 1);
    ASSERT_LT(gameplay, played.records.size());
    EXPECT_LT(tracking, gameplay);
    EXPECT_STREQ(played.records[gameplay]["name"].GetString(), "SceneGameplay");
    const size_t started = played.find("game");
    ASSERT_LT(gameplay, started);
    EXPECT_FALSE(played.records[started]["resumed"].GetBool());
    EXPECT_EQ(played.records[started]["score"].GetInt(), 0);
    EXPECT_LT(gameplay, played.find("deal"));
    // The pause popup opens and closes; the promotion popup follows it.
    std::vector<std::string> popups;
    for (const rapidjson::Document* popup : played.of("popup"))
        popups.push_back(std::string((*popup)["name"].GetString()) + " " + (*popup)["state"].GetString());
    EXPECT_EQ(popups, (std::vector<std::string>{"PopupPause shown", "PopupPause hidden", "PopupCrossPromote shown"}));

    // The next start resumes what the trace last showed: the board, the blocks left, the score.
    int points = 0;
    for (const rapidjson::Document* score : played.of("score"))
        points += (*score)["points"].GetInt();
    const auto boards = played.of("board");
    ASSERT_EQ(boards.size(), 2u) << played.text;
    const rapidjson::Document& dealt = *played.of("deal").front();
    const processtest::Result second =
        run("second", std::string(TAP_PLAY) + "wait 1.5\nquit\n", "data", {"--seed", "8"});
    ASSERT_EQ(second.status, 0) << second.err;
    const tracetest::Trace resumed = tracetest::read(dir + "/second.jsonl");
    const auto games = resumed.of("game");
    ASSERT_EQ(games.size(), 1u) << resumed.text;
    EXPECT_TRUE((*games[0])["resumed"].GetBool());
    EXPECT_EQ((*games[0])["score"].GetInt(), points);
    const auto deals = resumed.of("deal");
    ASSERT_EQ(deals.size(), 1u);
    EXPECT_EQ(json((*deals[0])["board"]), json((*boards.back())["matrix"]));
    // The two blocks placed (slots 1 and 0) are gone; the third is the one dealt before.
    EXPECT_EQ(json((*deals[0])["released"]), "[true,true,false]");
    EXPECT_EQ(json((*deals[0])["tray"][2]), json(dealt["tray"][2]));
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

// The trace without its "http" lines: when a reply arrives depends on the real time it takes.
std::string withoutHttp(const std::string& text)
{
    std::string kept;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end + 1 - start);
        if (line.find(R"("ev":"http")") == std::string::npos)
            kept += line;
        start = end + 1;
    }
    return kept;
}

TEST_F(TraceRunTest, DrawnOrNotTheRunIsTheSameFrameForFrame)
{
    // The whole game from its menu: a fade, two drops, the pause popup with a screenshot while it
    // shows, its closing, a trip to the background; and the last frame saved. The screenshots
    // are the only frames whose picture anyone reads.
    const std::string script = std::string(TAP_PLAY) + "wait 1.5\n"
                                                       "drag 320 220 320 600 0.3\n"
                                                       "wait 0.5\n"
                                                       "drag 130 220 200 500 0.3\n"
                                                       "wait 0.5\n"
                                                       "key back\n"
                                                       "wait 1\n"
                                                       "screenshot mid.png\n"
                                                       "key back\n"
                                                       "wait 1\n"
                                                       "background\n"
                                                       "foreground\n"
                                                       "wait 0.5\n";
    const processtest::Result skipped =
        run("skipped", script, "data-skipped", {"--seed", "3", "--screenshot", "end-skipped.png"});
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    std::filesystem::rename(dir + "/mid.png", dir + "/mid-skipped.png");
    const processtest::Result drawn =
        run("drawn", script, "data-drawn", {"--seed", "3", "--screenshot", "end-drawn.png", "--draw-all"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;

    const tracetest::Trace skippedTrace = tracetest::read(dir + "/skipped.jsonl");
    EXPECT_EQ(skippedTrace.of("drop").size(), 2u);
    EXPECT_EQ(skippedTrace.of("popup").size(), 3u);
    EXPECT_EQ(withoutHttp(skippedTrace.text), withoutHttp(processtest::slurp(dir + "/drawn.jsonl")));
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
