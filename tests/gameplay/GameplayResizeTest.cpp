// A window resized in the middle of a game: the whole game stays visible, centred, and plays on.

#include "WholeGameTestSupport.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "popups/PopupPause.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>

using engine::Vec2;
using wholegame::WholeGameTest;

namespace
{

// The world box around every visible sprite and button under `node`.
engine::Rect worldBoxOfPictures(engine::Node* node)
{
    float left = std::numeric_limits<float>::max();
    float bottom = left;
    float right = -left;
    float top = -left;
    auto visit = [&](const auto& self, engine::Node* n) -> void {
        if (!n->isVisible())
            return;
        if (dynamic_cast<engine::Sprite*>(n) != nullptr || dynamic_cast<engine::ui::Button*>(n) != nullptr)
        {
            const engine::AffineTransform t = n->getNodeToWorldTransform();
            const engine::Size s = n->getContentSize();
            const Vec2 corners[] = {Vec2(0.0f, 0.0f), Vec2(s.width, 0.0f), Vec2(0.0f, s.height),
                                    Vec2(s.width, s.height)};
            for (const Vec2& corner : corners)
            {
                const Vec2 p = t.apply(corner);
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                bottom = std::min(bottom, p.y);
                top = std::max(top, p.y);
            }
        }
        for (engine::Node* child : n->getChildren())
            self(self, child);
    };
    visit(visit, node);
    return engine::Rect(left, bottom, right - left, top - bottom);
}

struct ResizeCase
{
    const char* name;
    float width; // output pixels
    float height;
};

std::ostream& operator<<(std::ostream& out, const ResizeCase& c)
{
    return out << c.name;
}

class GameplayResizeTest : public WholeGameTest, public ::testing::WithParamInterface<ResizeCase>
{
};

class GameplayDragResizeTest : public WholeGameTest
{
};

} // namespace

// The game was laid out for 405 x 720; each case resizes the output while a game is on.
TEST_P(GameplayResizeTest, TheWholeGameShowsCentredAndPlaysOn)
{
    startApp();
    SceneGameplay* scene = playFromMenu();
    ASSERT_NE(scene, nullptr);
    director()->setFrameSize(GetParam().width, GetParam().height);
    frames(1);

    const engine::Size visible = director()->getVisibleSize();
    const engine::Rect box = worldBoxOfPictures(scene);
    EXPECT_GE(box.getMinX(), -0.5f);
    EXPECT_LE(box.getMaxX(), visible.width + 0.5f);
    EXPECT_GE(box.getMinY(), -0.5f);
    EXPECT_LE(box.getMaxY(), visible.height + 0.5f);
    // Centred as it was laid out: the board's middle column is the screen's middle.
    const engine::Rect board = worldBoxOfPictures(table()->getBoardCom()->getOwner());
    EXPECT_NEAR(board.getMidX(), 0.5f * visible.width, 1.0f);

    // Touches meet what shows: a block dragged onto the board is placed and scored, and the
    // pause button opens the pause popup.
    dropSlotAt(0, 5, 0);
    EXPECT_GT(ui()->getCurrentScore(), 0);
    tapNode(ui()->getPauseButton());
    seconds(1.0);
    EXPECT_TRUE(scene->getPopupPause()->isVisible());

    // The bands are the theme's background, through a change of theme too.
    EXPECT_EQ(scene->getLetterboxColor(), ThemeManager::getInstance()->getColorOrCurrentTheme());
    ThemeManager::getInstance()->swapDarkLightTheme();
    scene->onChangeTheme(nullptr);
    EXPECT_EQ(scene->getLetterboxColor(), ThemeManager::getInstance()->getColorOrCurrentTheme());
}

INSTANTIATE_TEST_SUITE_P(Sizes, GameplayResizeTest,
                         ::testing::Values(ResizeCase{"narrower", 300.0f, 720.0f}, ResizeCase{"wider", 800.0f, 720.0f},
                                           ResizeCase{"turned", 720.0f, 405.0f}, ResizeCase{"taller", 405.0f, 1000.0f}),
                         [](const ::testing::TestParamInfo<ResizeCase>& param) {
                             return std::string(param.param.name);
                         });

// A phone turned while a block is held: the drag ends as a cancel (the block goes home, nothing
// is placed), and the next drag plays as usual.
TEST_F(GameplayDragResizeTest, AResizeInTheMiddleOfADragPutsTheBlockBack)
{
    startApp();
    ASSERT_NE(playFromMenu(), nullptr);
    const Vec2 to = fingerFor(0, 5, 0);
    director()->injectTouchBegan(slotCentre(0));
    frames(1);
    seconds(TableCom::LIFT_SECONDS + 0.02f);
    director()->injectTouchMoved(to);
    frames(1);
    director()->setFrameSize(720.0f, 405.0f);
    director()->injectTouchMoved(fingerFor(0, 5, 0));
    frames(1);
    director()->injectTouchEnded(fingerFor(0, 5, 0));
    frames(1);
    seconds(1.0);
    EXPECT_EQ(ui()->getCurrentScore(), 0);
    EXPECT_FALSE(table()->getBoardCom()->existCellAt(5, 0));

    dropSlotAt(0, 5, 0);
    EXPECT_GT(ui()->getCurrentScore(), 0);
}
