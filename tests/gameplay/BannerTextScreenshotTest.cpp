// The game's banner texts over a full board, in both themes: "NO SPACE LEFT" at rest in the middle,
// "TOUCH TO PREVIEW!" on the game-over popup, and "NEW HIGH SCORE!" before, during and at the end of
// its tint. Each is drawn by the software renderer at 405 x 720 and saved under
// build/screenshots/banner_<text>_<theme>.png for a person to look at. The check reads the pixels
// the text changes: a good share of them must stand apart from the theme's background colour (the
// letters) and a good share must be close to it (the border that keeps the letters off the board).

#include "WholeGameTestSupport.h"

#include "engine/render/Renderer.h"
#include "popups/PopupOutOfMove.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::Color4B;
using wholegame::WholeGameTest;

constexpr int OUT_W = 405;
constexpr int OUT_H = 720;

// WCAG relative luminance of an sRGB colour, and the contrast ratio of two (1 to 21).
double luminance(const Color4B& c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double contrast(const Color4B& a, const Color4B& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct TextPixels
{
    int changed = 0; // pixels the text changes
    int letters = 0; // of those, the ones at least 1.4:1 apart from the background colour
    int border = 0;  // of those, the ones within 1.3:1 of it
};

class BannerTextScreenshotTest : public WholeGameTest, public ::testing::WithParamInterface<ThemeType>
{
  protected:
    void SetUp() override
    {
        WholeGameTest::SetUp();
        renderer = engine::Renderer::createHeadless(OUT_W, OUT_H);
        ASSERT_TRUE(renderer);
        renderer->setDesignHeight(engine::Director::DEFAULT_DESIGN_HEIGHT);
        director()->setFrameDrawer(renderer.get());
        std::filesystem::create_directories(shotDir());
        ThemeManager::getInstance()->changeTheme(GetParam());
    }
    void TearDown() override
    {
        WholeGameTest::TearDown();
        director()->setFrameDrawer(nullptr);
        renderer.reset();
    }
    static std::filesystem::path shotDir()
    {
        return std::filesystem::path(TILVANE_BINARY_DIR) / "screenshots";
    }
    std::string themeName() const
    {
        return GetParam() == ThemeType::Light ? "light" : "dark";
    }
    // A resumed game on a board full but for the lower-left 2 x 2 hole; the single block of slot 0
    // fits only there, and once it is placed nothing fits any more.
    SceneGameplay* playFullBoardGame()
    {
        saveGame(colourfulFullBoardBut({{5, 0}, {5, 1}, {6, 0}, {6, 1}}),
                 {blockText({{0, 0}}), square3Text(), square3Text()}, 40);
        UserDefaultEnc::getInstance()->setStringForKey("hs", "1000");
        startApp();
        return playFromMenu();
    }
    // Every board cell taken but the holes, in all ten colours.
    static std::string colourfulFullBoardBut(const std::vector<std::pair<int, int>>& holes)
    {
        std::unique_ptr<TableMatrix> m(BoardCom::createBoardMatrixForDefaultBoard());
        for (int r = BOARD_FIRST_ROW; r < BOARD_FIRST_ROW + 10; ++r)
            for (int c = 0; c < FRAME_COLUMNS; ++c)
                if (std::find(holes.begin(), holes.end(), std::make_pair(r, c)) == holes.end())
                    m->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] =
                        static_cast<int16_t>(2 + (r * 3 + c) % 10);
        return text(m.get());
    }
    std::vector<Color4B> frame()
    {
        frames(1);
        std::vector<Color4B> pixels;
        pixels.reserve(static_cast<size_t>(OUT_W * OUT_H));
        for (int y = 0; y < OUT_H; ++y)
            for (int x = 0; x < OUT_W; ++x)
                pixels.push_back(renderer->readPixel(x, y));
        return pixels;
    }
    // Saves the frame with `text` shown and compares it with the same frame without it.
    TextPixels shoot(engine::Node* text, const std::string& name)
    {
        const std::vector<Color4B> with = frame();
        EXPECT_TRUE(renderer->saveScreenshot((shotDir() / (name + "_" + themeName() + ".png")).string()));
        text->setVisible(false);
        const std::vector<Color4B> without = frame();
        text->setVisible(true);
        const Color4B background = ThemeManager::getInstance()->getColorOrCurrentTheme();
        TextPixels found;
        for (size_t i = 0; i < with.size(); ++i)
        {
            const Color4B& a = with[i];
            const Color4B& b = without[i];
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24)
                continue;
            ++found.changed;
            const double apart = contrast(a, background);
            found.letters += apart >= 1.4 ? 1 : 0;
            found.border += apart <= 1.3 ? 1 : 0;
        }
        return found;
    }
    static void expectReadable(const TextPixels& pixels, const std::string& what)
    {
        ASSERT_GT(pixels.changed, 200) << what << ": the text was not drawn";
        EXPECT_GT(pixels.letters * 5, pixels.changed) << what << ": letters too close to the background colour";
        EXPECT_GT(pixels.border * 8, pixels.changed) << what << ": no border in the background colour";
    }

    std::unique_ptr<engine::Renderer> renderer;
};

TEST_P(BannerTextScreenshotTest, NoSpaceLeftAndTouchToPreviewStandOutFromTheBoard)
{
    ASSERT_NE(playFullBoardGame(), nullptr);
    dropSlotAt(0, 5, 0); // waits 1 s after the drop
    ASSERT_EQ(gameOverTimes.size(), 1u);
    const double over = gameOverTimes.front();
    auto runUntil = [](double gameTime) {
        while (director()->getGameTime() < gameTime - 1e-6)
            frames(1);
    };
    runUntil(over + 1.0); // the banner rests in the middle from 0.4 s to 1.9 s
    engine::Node* banner = game()->getChildByName(SceneGameplay::BANNER_NAME);
    ASSERT_NE(banner, nullptr);
    expectReadable(shoot(banner, "banner_no_space_left"), "NO SPACE LEFT");

    // The popup opens 2.3 s after the event; its line then blinks, fully shown from 0.1 s to 0.3 s
    // of each 0.6 s period.
    runUntil(over + 2.3 + 1.2 + 0.2);
    PopupOutOfMove* popup = game()->getPopupOutOfMove();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_GT(popup->getPreviewLabel()->getDisplayedOpacity(), 200);
    expectReadable(shoot(popup->getPreviewLabel(), "banner_touch_to_preview"), "TOUCH TO PREVIEW!");
}

TEST_P(BannerTextScreenshotTest, NewHighScoreStaysReadableThroughItsTint)
{
    ASSERT_NE(playFullBoardGame(), nullptr);
    game()->showHighScoreEffect();
    engine::Node* label = game()->getChildByName(SceneGameplay::HIGH_SCORE_NAME);
    ASSERT_NE(label, nullptr);
    // Moving up (before 1 s), half-way through the tint (1.5 s to 3 s), and at its end.
    const struct
    {
        float at;
        const char* name;
    } moments[] = {{0.9f, "banner_new_high_score_start"},
                   {2.25f, "banner_new_high_score_mid"},
                   {2.98f, "banner_new_high_score_end"}};
    float now = 0.0f;
    for (const auto& moment : moments)
    {
        seconds(moment.at - now);
        now = moment.at + 2.0f / 60.0f; // the two frames shoot() draws
        expectReadable(shoot(label, moment.name), moment.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, BannerTextScreenshotTest, ::testing::Values(ThemeType::Light, ThemeType::Dark),
                         [](const ::testing::TestParamInfo<ThemeType>& param) {
                             return param.param == ThemeType::Light ? "Light" : "Dark";
                         });

} // namespace
