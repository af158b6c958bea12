// `tilvane --headless --script FILE` through the built executable: a bad script stops the run
// before its first frame, a good one plays to its end and the run ends as the script says.

#include "ProcessSupport.h"
#include "TraceSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Drives the built game from outside: each test writes a script into a fresh folder, runs the
// executable on it and judges the run by exit status, ending signal and stderr. The folder is also
// the child's working directory and holds its captured output, so a later run in the same test
// overwrites the script and output files, while each earlier Result keeps its own strings.
class ScriptRunTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = processtest::makeTempDir("tilvane-script-run");
        // Stops the test body from running; with an empty dir the paths below would start at the
        // filesystem root.
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
    }

    std::string write(const std::string& text)
    {
        const std::string path = dir + "/script.txt";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the child opens it.
        std::ofstream(path) << text;
        return path;
    }

    processtest::Result play(const std::string& text, std::vector<std::string> more = {})
    {
        std::vector<std::string> argv{TILVANE_EXE,  "--headless",  "--verbose", "--window", "90x160",
                                      "--data-dir", dir + "/data", "--script",  write(text)};
        argv.insert(argv.end(), more.begin(), more.end());
        return processtest::run(argv, dir, dir);
    }

    std::string dir;
};

// Followed by the frame count when a run ends normally; its absence shows that no such end was
// reached.
const char* const FRAMES_RUN = "headless run ended after ";

TEST_F(ScriptRunTest, ABadScriptStopsTheRunBeforeItsFirstFrame)
{
    const processtest::Result bad = play("tap 320 568\nwait 1\ntap 320\nquit\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find(dir + "/script.txt: line 3: missing values (tap X Y)"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.err.find(FRAMES_RUN), std::string::npos) << bad.err;

    const processtest::Result missing = processtest::run(
        {TILVANE_EXE, "--headless", "--data-dir", dir + "/data", "--script", dir + "/none.txt"}, dir, dir);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find(dir + "/none.txt: cannot open the script"), std::string::npos) << missing.err;

    const processtest::Result windowed =
        processtest::run({TILVANE_EXE, "--data-dir", dir + "/data", "--script", write("quit\n")}, dir, dir);
    EXPECT_EQ(windowed.status, 2);
    EXPECT_NE(windowed.err.find("--script needs --headless"), std::string::npos) << windowed.err;
}

TEST_F(ScriptRunTest, TheScriptOrFramesEndTheRunWhicheverComesFirst)
{
    // Past the default 600 frames of a headless run: the script's own length counts.
    const processtest::Result longScript = play("wait 20\n");
    EXPECT_EQ(longScript.status, 0) << longScript.err;
    EXPECT_NE(longScript.err.find(std::string(FRAMES_RUN) + "1200 frames"), std::string::npos) << longScript.err;

    const processtest::Result capped = play("wait 20\n", {"--frames", "30"});
    EXPECT_NE(capped.err.find(std::string(FRAMES_RUN) + "30 frames"), std::string::npos) << capped.err;

    // The script is over after 30 frames, but with --frames given the run carries on to 90.
    const processtest::Result goesOn = play("wait 0.5\n", {"--frames", "90"});
    EXPECT_NE(goesOn.err.find(std::string(FRAMES_RUN) + "90 frames"), std::string::npos) << goesOn.err;

    // quit ends the run where it stands: its frame, then nothing of what follows.
    const processtest::Result quits = play("wait 0.5\nscreenshot shot.png\nquit\nwait 100\n", {"--frames", "6000"});
    EXPECT_EQ(quits.status, 0) << quits.err;
    // 0.5 s is 30 frames, and the screenshot takes one more.
    EXPECT_NE(quits.err.find(std::string(FRAMES_RUN) + "31 frames"), std::string::npos) << quits.err;
    // A PNG file opens with one non-ASCII byte, then these three letters.
    EXPECT_EQ(processtest::slurp(dir + "/shot.png").substr(1, 3), "PNG");
}

TEST_F(ScriptRunTest, CrashEndsTheProcessAtOnceWithoutAnyHook)
{
    const processtest::Result crashed = play("tap 320 568\nwait 0.1\ncrash\nquit\n");
    // run() sets no time limit, so this SIGKILL cannot come from the helper's timeout.
    EXPECT_EQ(crashed.signal, SIGKILL);
    EXPECT_EQ(crashed.err.find(FRAMES_RUN), std::string::npos) << crashed.err;
}

// The colour of the pixel (x, y) of a PNG, as 0xRRGGBB; 0x1000000 when it cannot be read.
uint32_t pixelOf(const std::string& png, int x, int y)
{
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (loaded == nullptr)
        return 0x1000000u;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (rgb == nullptr)
        return 0x1000000u;
    uint32_t colour = 0x1000000u;
    if (x >= 0 && y >= 0 && x < rgb->w && y < rgb->h)
        colour = static_cast<const uint32_t*>(rgb->pixels)[y * (rgb->pitch / 4) + x] & 0xffffffu;
    SDL_FreeSurface(rgb);
    return colour;
}

TEST_F(ScriptRunTest, ResizeChangesTheOutputAndTheGameFitsIntoItAndPlaysOn)
{
    // Laid out for 405 x 720 (639 x 1136 units); at 800 x 720 the layout shows centred with bands
    // of the light theme's white; at 300 x 720 it shrinks to 0.7407 and sits from y = 147.3, so the
    // middle tray block (layout 319.5, 221) is at (236.7, 311) and a release at (236.7, 500) puts
    // it on the middle of the empty board.
    const std::string script = "tap 319.5 478\nwait 1.5\n"
                               "resize 800 720\nwait 0.1\nscreenshot wide.png\n"
                               "resize 300 720\nwait 0.1\nscreenshot narrow.png\n"
                               "drag 236.7 311 236.7 500\nwait 1\nquit\n";
    const processtest::Result run =
        processtest::run({TILVANE_EXE, "--headless", "--seed", "3", "--data-dir", dir + "/data", "--trace",
                          dir + "/trace.jsonl", "--script", write(script)},
                         dir, dir);
    ASSERT_EQ(run.status, 0) << run.err;

    const uint32_t white = 0xffffffu;
    EXPECT_EQ(pixelOf(dir + "/wide.png", 799, 360), white) << "the right band";
    EXPECT_EQ(pixelOf(dir + "/wide.png", 0, 360), white) << "the left band";
    EXPECT_NE(pixelOf(dir + "/wide.png", 240, 165), white) << "the board's top left cell, moved right by the band";
    EXPECT_EQ(pixelOf(dir + "/narrow.png", 150, 719), white) << "the band below the shrunk layout";

    const tracetest::Trace trace = tracetest::read(dir + "/trace.jsonl");
    const auto drops = trace.of("drop");
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ((*drops[0])["slot"].GetInt(), 1);
    EXPECT_TRUE((*drops[0])["fits"].GetBool());
    EXPECT_EQ(trace.of("score").size(), 1u);
}

} // namespace
