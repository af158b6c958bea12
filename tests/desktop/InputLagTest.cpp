// No input lag: a touch that moves a dragged block shows the block at its new place in the very next
// frame drawn. The built game plays a script (press, move, screenshot before the next frame) and the
// block is found by its pixels in the screenshots.

#include "ProcessSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// The headless output (405 x 720) shows 1136 design units of height.
constexpr int WIDTH = 405;
constexpr int HEIGHT = 720;
constexpr double PIXELS_PER_UNIT = 720.0 / 1136.0;
// The tray lies below this height (design units); above it, only a lifted block changes the picture.
constexpr double ABOVE_TRAY = 300.0;
constexpr double LIFT_UNITS = 3.0 * 56.0;

struct Picture
{
    SDL_Surface* surface = nullptr;
    explicit Picture(const std::string& path)
    {
        if (SDL_Surface* loaded = IMG_Load(path.c_str()))
        {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture()
    {
        SDL_FreeSurface(surface);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    uint32_t at(int x, int y) const
    {
        return static_cast<const uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x];
    }
};

// The pixel box (x right, y down) where `shot` differs from `rest` above the tray.
struct Box
{
    int minX = WIDTH;
    int minY = HEIGHT;
    int maxX = -1;
    int maxY = -1;
    bool empty() const
    {
        return maxX < 0;
    }
    double midX() const
    {
        return 0.5 * (minX + maxX + 1);
    }
    double midY() const
    {
        return 0.5 * (minY + maxY + 1);
    }
};

Box changedAboveTray(const Picture& rest, const Picture& shot)
{
    Box box;
    const int lastRow = static_cast<int>(HEIGHT - ABOVE_TRAY * PIXELS_PER_UNIT);
    for (int y = 0; y < lastRow; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (rest.at(x, y) != shot.at(x, y))
            {
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
    return box;
}

class InputLagTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = processtest::makeTempDir("tilvane-input-lag");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
    }
    std::string dir;
};

TEST_F(InputLagTest, TheFrameAfterAMoveShowsTheDraggedBlockWhereTheFingerTookIt)
{
    // The game from its menu. Slot 1's point is (319.5, 220) on a 405 x 720 output. The block is lifted and carried
    // well above the tray first; then each move is followed by a screenshot before the next frame: the frame that
    // picture is taken of is the first one drawn after the move.
    const std::string script = "wait 0.5\n"
                               "tap 319.5 478\n" // the menu's play button
                               "wait 1.6\n"      // the fade and the tray's slide-in
                               "screenshot rest.png\n"
                               "press 319.5 220\n"
                               "wait 0.2\n"
                               "move 319.5 400\n"
                               "wait 0.1\n"
                               "screenshot lifted.png\n"
                               "move 379.5 600\n"
                               "screenshot moved.png\n"
                               "move 259.5 700\n"
                               "screenshot moved-again.png\n"
                               "release 259.5 700\n"
                               "wait 0.5\n"
                               "quit\n";
    std::ofstream(dir + "/lag.script") << script;
    const processtest::Result run = processtest::run(
        {TILVANE_EXE, "--headless", "--seed", "11", "--data-dir", dir + "/data", "--script", dir + "/lag.script"}, dir,
        dir);
    ASSERT_EQ(run.status, 0) << run.err;

    const Picture rest(dir + "/rest.png");
    const Picture lifted(dir + "/lifted.png");
    const Picture moved(dir + "/moved.png");
    const Picture movedAgain(dir + "/moved-again.png");
    for (const Picture* p : {&rest, &lifted, &moved, &movedAgain})
    {
        ASSERT_NE(p->surface, nullptr) << IMG_GetError();
        ASSERT_EQ(p->surface->w, WIDTH);
        ASSERT_EQ(p->surface->h, HEIGHT);
    }
    const Box before = changedAboveTray(rest, lifted);
    const Box after = changedAboveTray(rest, moved);
    const Box afterAgain = changedAboveTray(rest, movedAgain);
    ASSERT_FALSE(before.empty()) << "the lifted block shows over the board (did play open the game?)";
    ASSERT_FALSE(after.empty());
    ASSERT_FALSE(afterAgain.empty());
    EXPECT_GE(before.maxX - before.minX + 1, static_cast<int>(50.0 * PIXELS_PER_UNIT)) << "at least a cell wide";

    // Each picture shows the block by the whole move of the finger, as it stood in the frame before.
    const struct
    {
        const Box& from;
        const Box& to;
        double dx; // design units, y up
        double dy;
    } moves[] = {{before, after, 60.0, 200.0}, {after, afterAgain, -120.0, 100.0}};
    for (const auto& m : moves)
    {
        EXPECT_NEAR(m.to.midX() - m.from.midX(), m.dx * PIXELS_PER_UNIT, 1.0);
        EXPECT_NEAR(m.from.midY() - m.to.midY(), m.dy * PIXELS_PER_UNIT, 1.0);
        EXPECT_EQ(m.to.maxX - m.to.minX, m.from.maxX - m.from.minX) << "the same block, whole";
        EXPECT_EQ(m.to.maxY - m.to.minY, m.from.maxY - m.from.minY);
    }
    // And where the finger is: its centre three cells above the finger.
    EXPECT_NEAR(after.midX(), 379.5 * PIXELS_PER_UNIT, 2.0);
    EXPECT_NEAR(after.midY(), HEIGHT - (600.0 + LIFT_UNITS) * PIXELS_PER_UNIT, 2.0);
    EXPECT_NEAR(afterAgain.midX(), 259.5 * PIXELS_PER_UNIT, 2.0);
    EXPECT_NEAR(afterAgain.midY(), HEIGHT - (700.0 + LIFT_UNITS) * PIXELS_PER_UNIT, 2.0);
}

} // namespace
