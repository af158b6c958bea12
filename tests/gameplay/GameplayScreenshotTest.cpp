// What a player sees mid-game, drawn by the software renderer at 405 x 720 and saved under
// build/screenshots/ for a person to look at: a drag in progress with the preview on, in both themes, and
// the greyed board. The checks read the pixels for what the pictures must show.

#include "GameplayTestSupport.h"

#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"

#include <memory>

namespace
{

using gameplaytest::CELL;
using gameplaytest::GameplayTest;

constexpr int OUT_W = 405;
constexpr int OUT_H = 720;

// About 60 placed cells with no 3 x 3 hole; row 9 lacks only columns 4..6, which the dragged bar fills.
TableMatrix* midGameBoard()
{
    TableMatrix* m = BoardCom::createBoardMatrixForDefaultBoard();
    for (int r = BOARD_FIRST_ROW; r <= 13; ++r)
        for (int c = 0; c < FRAME_COLUMNS; ++c)
        {
            const bool taken = r == 9 ? (c < 4 || c > 6) : (r + c) % 3 != 0;
            if (taken)
                m->grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<int16_t>(2 + (r * 3 + c) % 10);
        }
    return m;
}

class GameplayScreenshotTest : public GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        renderer = engine::Renderer::createHeadless(OUT_W, OUT_H);
        ASSERT_TRUE(renderer);
        renderer->setDesignHeight(engine::Director::DEFAULT_DESIGN_HEIGHT);
        director()->setFrameDrawer(renderer.get());
        std::filesystem::create_directories(shotDir());
    }
    void TearDown() override
    {
        GameplayTest::TearDown();
        director()->setFrameDrawer(nullptr);
        renderer.reset();
    }
    static std::filesystem::path shotDir()
    {
        return std::filesystem::path(TILVANE_BINARY_DIR) / "screenshots";
    }
    // The gameplay screen as the game scene stacks it: the theme's background, then the layer.
    void buildScreen(ThemeType theme)
    {
        ThemeManager::getInstance()->setCurrentTheme(theme);
        background = engine::LayerColor::create(ThemeManager::getInstance()->getColorOrCurrentTheme());
        scene->addChild(background, 0);
        // A tray of a 3 x 3 square (fits nowhere: dimmed), a bar of three and a corner.
        startWith(midGameBoard(), {blockOf({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}, 9),
                                   bar(3, 4), blockOf({{0, 0}, {0, 1}, {1, 0}}, 7)});
        layer->onChangeTheme(theme);
    }
    // Grabs the bar and holds it between cells, a little right of and above where it would complete row 9,
    // the preview on: the shadow shows on the cells it would take.
    engine::Vec2 holdBarOverRow9()
    {
        table()->setIsShowNewEffect(true);
        press(slotCentre(1));
        seconds(gameplaytest::LIFT);
        const engine::Vec2 finger = fingerFor(1, 9, 4, engine::Vec2(0.4f * CELL, 0.35f * CELL));
        move(finger);
        return finger;
    }
    static engine::Vec2 toPixel(engine::Vec2 design)
    {
        const float scale = static_cast<float>(OUT_H) / engine::Director::DEFAULT_DESIGN_HEIGHT;
        return engine::Vec2(design.x * scale, static_cast<float>(OUT_H) - design.y * scale);
    }
    engine::Color4B pixelAt(engine::Vec2 design)
    {
        const engine::Vec2 p = toPixel(design);
        return renderer->readPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static int distance(engine::Color4B a, engine::Color4B b)
    {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    void save(const std::string& name)
    {
        frames(1);
        ASSERT_TRUE(renderer->saveScreenshot((shotDir() / name).string())) << name;
    }

    std::unique_ptr<engine::Renderer> renderer;
    engine::LayerColor* background = nullptr;
};

class DragShotTest : public GameplayScreenshotTest, public ::testing::WithParamInterface<ThemeType>
{
};

TEST_P(DragShotTest, LiftedBlockClearsTheFingerAndItsShadowAndTheDimmedTrayShow)
{
    const ThemeType theme = GetParam();
    buildScreen(theme);
    const engine::Vec2 finger = holdBarOverRow9();
    const std::string name = theme == ThemeType::Light ? "gameplay_drag_light.png" : "gameplay_drag_dark.png";
    save(name);

    // The lifted bar's lowest edge is well above the finger.
    BlockCom* bar3 = block(1);
    const float barBottom = node(1)->getPositionY() + bar3->getRenderer()->getPositionY() - CELL * 0.5f;
    EXPECT_GT(barBottom - finger.y, 2.0f * CELL);

    // The part of the shadow tile on board cell (9, 4) that the bar leaves uncovered stands out from the
    // empty board cell under it.
    const engine::Vec2 shadowCell =
        board()->calculateNodePosition(9.0f, 4.0f) - engine::Vec2(0.35f * CELL, 0.35f * CELL);
    ASSERT_TRUE(bar3->getShadow()->isVisible());
    const engine::Color4B withShadow = pixelAt(shadowCell);
    bar3->hideShadow();
    frames(1);
    const engine::Color4B without = pixelAt(shadowCell);
    EXPECT_GT(distance(withShadow, without), 60) << "shadow hardly visible in " << name;
    bar3->showShadowRenderAtPos(9, 4);

    // The row the drop completes shows the bar's colour; the dimmed square is much closer to the background
    // than when it is shown plainly.
    EXPECT_TRUE(board()->getCellAt(9, 0)->getIsWrongSpr());
    const engine::Color4B backdrop = pixelAt(engine::Vec2(8.0f, 8.0f));
    const engine::Color4B dim = pixelAt(slotCentre(0));
    block(0)->blurRenderer(false);
    frames(1);
    const engine::Color4B plain = pixelAt(slotCentre(0));
    EXPECT_LT(distance(dim, backdrop) * 3, distance(plain, backdrop) * 2) << "dimmed square not plainly dimmed";
    block(0)->blurRenderer(true);
}

INSTANTIATE_TEST_SUITE_P(Themes, DragShotTest, ::testing::Values(ThemeType::Light, ThemeType::Dark),
                         [](const ::testing::TestParamInfo<ThemeType>& param) {
                             return param.param == ThemeType::Light ? "Light" : "Dark";
                         });

TEST_F(GameplayScreenshotTest, GreyedBoardAtTheEnd)
{
    buildScreen(ThemeType::Light);
    const engine::Vec2 sample = board()->calculateNodePosition(5.0f, 0.0f) + engine::Vec2(0.0f, 0.3f * CELL);
    frames(1);
    const engine::Color4B coloured = pixelAt(sample);
    bool over = false;
    board()->grayAllAvailableCell([&] { over = true; });
    seconds(1.6);
    EXPECT_TRUE(over);
    save("gameplay_greyed_light.png");
    const engine::Color4B grey = pixelAt(sample);
    EXPECT_LE(std::abs(grey.r - grey.g) + std::abs(grey.g - grey.b), 6) << "a grey cell has no hue";
    EXPECT_GT(std::abs(coloured.r - coloured.g) + std::abs(coloured.g - coloured.b), 30);
}

} // namespace
