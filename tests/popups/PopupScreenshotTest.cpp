// Each popup open over a game board, in both themes, saved as PNG through the engine's screenshot
// path (build/popup-screenshots/<popup>-<theme>.png) for a person to look at, and checked where a
// picture can be checked by numbers: the backdrop darkens the board, the popup draws its content.

#include "PopupTestSupport.h"

#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"
#include "popups/PopupConfirmQuit.h"
#include "popups/PopupCrossPromote.h"
#include "popups/PopupOutOfMove.h"
#include "popups/PopupPause.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

using engine::Vec2;

namespace
{

constexpr int WIDTH = engine::Renderer::HEADLESS_WIDTH;
constexpr int HEIGHT = engine::Renderer::HEADLESS_HEIGHT;

// Cells of a game in progress: (row, column, colour) on the 10 x 10 board, row 0 at the bottom.
constexpr struct
{
    int row;
    int column;
    int colour;
} PLACED[] = {{0, 0, 3}, {0, 1, 3}, {0, 2, 3}, {0, 3, 5},  {0, 4, 5}, {0, 6, 1}, {0, 7, 1}, {0, 8, 9},
              {0, 9, 9}, {1, 0, 3}, {1, 3, 5}, {1, 4, 5},  {1, 6, 1}, {1, 8, 9}, {1, 9, 9}, {2, 0, 7},
              {2, 1, 7}, {2, 4, 2}, {2, 8, 4}, {2, 9, 4},  {3, 0, 7}, {3, 4, 2}, {3, 5, 2}, {3, 9, 4},
              {4, 4, 2}, {5, 7, 6}, {5, 8, 6}, {6, 7, 10}, {7, 2, 8}, {7, 3, 8}, {8, 2, 8}};

class PopupScreenshotTest : public popuptest::PopupTest
{
  protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        renderer = engine::Renderer::createHeadless(WIDTH, HEIGHT);
        ASSERT_NE(renderer, nullptr);
        director()->setFrameSize(WIDTH, HEIGHT);
        director()->setFrameDrawer(renderer.get());
        std::filesystem::create_directories(outputDir());
    }
    void TearDown() override
    {
        director()->setFrameDrawer(nullptr);
        PopupTest::TearDown();
        renderer.reset();
    }
    static std::filesystem::path outputDir()
    {
        return std::filesystem::path(TILVANE_BINARY_DIR) / "popup-screenshots";
    }
    // A new running scene showing a board in play in the theme's colours, as the gameplay scene
    // draws it: the theme's background, empty cells at opacity 250 (light) or 50 (dark), placed
    // tiles, and three tray blocks below.
    engine::Scene* boardScene(ThemeType theme)
    {
        ThemeManager::getInstance()->changeTheme(theme);
        engine::Scene* board = engine::Scene::create();
        const engine::Size visible = director()->getVisibleSize();
        board->addChild(engine::LayerColor::create(ThemeManager::getInstance()->getColorOrCurrentTheme()));
        const float cell = ResolutionManager::getInstance()->getCellSize();
        const Vec2 origin(visible.width / 2.0f - 5.0f * cell + cell / 2.0f, 330.0f);
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 10; ++column)
            {
                engine::Sprite* empty = engine::Sprite::createWithSpriteFrameName("tile_board.png");
                empty->setPosition(origin + Vec2(column * cell, row * cell));
                empty->setOpacity(theme == ThemeType::Light ? 250 : 50);
                board->addChild(empty);
            }
        for (const auto& placed : PLACED)
        {
            engine::Sprite* tile =
                engine::Sprite::createWithSpriteFrameName("tile_" + std::to_string(placed.colour) + ".png");
            tile->setPosition(origin + Vec2(placed.column * cell, placed.row * cell));
            board->addChild(tile);
        }
        // The tray: an L, a bar and a square, at tray size.
        const float small = cell * 0.6f;
        const struct
        {
            float x;
            int colour;
            int cells[4][2];
        } tray[] = {{visible.width * 0.2f, 6, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
                    {visible.width * 0.5f, 4, {{0, -1}, {0, 0}, {0, 1}, {0, 2}}},
                    {visible.width * 0.8f, 10, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}}};
        for (const auto& block : tray)
            for (const auto& c : block.cells)
            {
                engine::Sprite* tile =
                    engine::Sprite::createWithSpriteFrameName("tile_" + std::to_string(block.colour) + ".png");
                tile->setScale(0.6f);
                tile->setPosition(Vec2(block.x + c[1] * small, 170.0f + c[0] * small));
                board->addChild(tile);
            }
        director()->replaceScene(board);
        frames(1);
        return board;
    }
    // Saves the next frame; returns it as 0xAARRGGBB rows from the top.
    std::vector<uint32_t> shoot(const std::string& name)
    {
        const std::string path = (outputDir() / (name + ".png")).string();
        bool saved = false;
        renderer->requestScreenshot(path, [&saved](bool ok, const std::string&) { saved = ok; });
        frames(1);
        EXPECT_TRUE(saved) << path;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_NE(loaded, nullptr) << IMG_GetError();
        if (loaded == nullptr)
            return {};
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        std::vector<uint32_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                pixels[static_cast<size_t>(y) * WIDTH + x] =
                    static_cast<const uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x];
        SDL_FreeSurface(argb);
        return pixels;
    }
    static int red(const std::vector<uint32_t>& pixels, int x, int y)
    {
        return static_cast<int>((pixels[static_cast<size_t>(y) * WIDTH + x] >> 16) & 0xffu);
    }
    // Distinct colours (4 bits a channel) in a band of rows: a drawn popup has many.
    static size_t coloursInRows(const std::vector<uint32_t>& pixels, int fromY, int toY)
    {
        std::set<uint32_t> colours;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < WIDTH; ++x)
                colours.insert(pixels[static_cast<size_t>(y) * WIDTH + x] & 0xf0f0f0u);
        return colours.size();
    }

    std::unique_ptr<engine::Renderer> renderer;
};

const struct
{
    ThemeType theme;
    const char* name;
    int background; // red of the theme's background
} THEMES[] = {{ThemeType::Light, "light", 255}, {ThemeType::Dark, "dark", 35}};

// The top-left corner of the screen: background only, with the backdrop over it when a popup is open.
constexpr int CORNER_X = 4;
constexpr int CORNER_Y = 4;
// Under an alpha-150 black backdrop, what is left of the background's brightness.
int darkened(int channel)
{
    return channel * (255 - 150) / 255;
}

TEST_F(PopupScreenshotTest, PauseOverTheBoard)
{
    for (const auto& theme : THEMES)
    {
        engine::Scene* board = boardScene(theme.theme);
        const std::vector<uint32_t> before = shoot(std::string("board-") + theme.name);
        EXPECT_EQ(red(before, CORNER_X, CORNER_Y), theme.background) << theme.name;
        PopupPause* pause = PopupPause::create();
        board->addChild(pause, 3);
        pause->prepareAndShow(&host, 3);
        wait(0.2f);
        const std::vector<uint32_t> open = shoot(std::string("pause-") + theme.name);
        EXPECT_NEAR(red(open, CORNER_X, CORNER_Y), darkened(theme.background), 2) << theme.name;
        EXPECT_GT(coloursInRows(open, 200, 600), 40u) << theme.name;
    }
}

TEST_F(PopupScreenshotTest, GameOverOverTheBoard)
{
    for (const auto& theme : THEMES)
    {
        engine::Scene* board = boardScene(theme.theme);
        PopupOutOfMove* gameOver = PopupOutOfMove::create();
        board->addChild(gameOver, 3);
        gameOver->prepareAndShow(&host, 1250, 1250);
        wait(0.2f); // the preview line is fully shown from 0.1 s to 0.3 s of each 0.6 s of its blink
        const std::vector<uint32_t> open = shoot(std::string("gameover-") + theme.name);
        EXPECT_NEAR(red(open, CORNER_X, CORNER_Y), darkened(theme.background), 2) << theme.name;
        EXPECT_GT(coloursInRows(open, 150, 600), 40u) << theme.name;

        // The preview, while a finger rests: the board as it was, no backdrop.
        director()->injectTouchBegan(Vec2(320.0f, 60.0f));
        const std::vector<uint32_t> preview = shoot(std::string("gameover-preview-") + theme.name);
        EXPECT_EQ(red(preview, CORNER_X, CORNER_Y), theme.background) << theme.name;
        director()->injectTouchEnded(Vec2(320.0f, 60.0f));
    }
}

TEST_F(PopupScreenshotTest, QuitOverTheBoard)
{
    for (const auto& theme : THEMES)
    {
        engine::Scene* board = boardScene(theme.theme);
        PopupConfirmQuit* quit = PopupConfirmQuit::create();
        board->addChild(quit, 10);
        quit->prepareAndShow();
        wait(0.2f);
        const std::vector<uint32_t> open = shoot(std::string("quit-") + theme.name);
        EXPECT_NEAR(red(open, CORNER_X, CORNER_Y), darkened(theme.background), 2) << theme.name;
        EXPECT_GT(coloursInRows(open, 250, 470), 20u) << theme.name;
    }
}

TEST_F(PopupScreenshotTest, CrossPromotionOverTheBoard)
{
    for (const auto& theme : THEMES)
    {
        engine::Scene* board = boardScene(theme.theme);
        PopupCrossPromote* promote = PopupCrossPromote::create();
        board->addChild(promote, 3);
        promote->prepareAndShow();
        wait(0.2f);
        const std::vector<uint32_t> open = shoot(std::string("crosspromote-") + theme.name);
        EXPECT_GT(coloursInRows(open, 0, HEIGHT), 40u) << theme.name;
    }
}

} // namespace
