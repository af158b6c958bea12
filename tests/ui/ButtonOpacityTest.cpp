/*
 * Drives a ButtonOpacity with injected touches and checks how its opacity and its icon's shader
 * program react. The fixture writes the pictures to the temporary folder, then each test builds
 * one button through Util::createButton, adds it to the running scene and touches its centre.
 * Whether the button dims or swaps pictures depends on the pressed path handed to place(): an
 * empty one selects dimming.
 */
#include "ui/ButtonOpacity.h"

#include "UiTestSupport.h"

#include "engine/actions/ActionInterval.h"
#include "engine/scene/Sprite.h"
#include "ui/Util.h"

using engine::Vec2;

namespace
{

class ButtonOpacityTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        up = picture("up.png", 40, 20);
        down = picture("down.png", 40, 20, 0xff0000ffu);
        icon = picture("icon.png", 8, 8);
    }
    // Placed at (100, 100): its box is x 80..120, y 90..110.
    ButtonOpacity* place(const std::string& pressed)
    {
        // Both scales are 1, so the 40 × 20 picture keeps its size on screen; another scale would
        // shift the box the touches aim at.
        ButtonOpacity* button = Util::createButton(up, pressed, "", Vec2(100.0f, 100.0f), 1.0f, nullptr, icon, 1.0f);
        EXPECT_NE(button, nullptr);
        scene->addChild(button);
        return button;
    }
    // Looks at direct children only and returns the first sprite, or null when the button has no
    // icon.
    static engine::Sprite* iconOf(ButtonOpacity* button)
    {
        for (engine::Node* child : button->getChildren())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
                return sprite;
        return nullptr;
    }
    std::string up, down, icon;
};

TEST_F(ButtonOpacityTest, WithoutPressedPictureItDimsWhileHeld)
{
    ButtonOpacity* button = place("");
    EXPECT_EQ(button->getOpacity(), 255);
    director()->injectTouchBegan(Vec2(100.0f, 100.0f));
    // Holding takes 80 off the opacity: 255 - 80 = 175.
    EXPECT_EQ(button->getOpacity(), 175);
    director()->injectTouchMoved(Vec2(300.0f, 300.0f)); // off the button: normal again
    EXPECT_EQ(button->getOpacity(), 255);
    director()->injectTouchMoved(Vec2(100.0f, 100.0f));
    EXPECT_EQ(button->getOpacity(), 175);
    director()->injectTouchEnded(Vec2(100.0f, 100.0f));
    EXPECT_EQ(button->getOpacity(), 255);

    // The saved opacity is the current one, wrapped to 8 bits below 80...
    button->setOpacity(50);
    director()->injectTouchBegan(Vec2(100.0f, 100.0f));
    // 50 - 80 is -30, which the mask turns into 226, so a faint button gets brighter while held.
    EXPECT_EQ(button->getOpacity(), (50 - 80) & 0xFF);
    director()->injectTouchEnded(Vec2(100.0f, 100.0f));
    EXPECT_EQ(button->getOpacity(), 50);
    // ...but full opacity while an action runs (it may be fading the button in).
    button->runAction(engine::FadeTo::create(10.0f, 255));
    // The opacity is still 50 here, yet the press counts from 255 and the release leaves 255, not
    // 50.
    director()->injectTouchBegan(Vec2(100.0f, 100.0f));
    EXPECT_EQ(button->getOpacity(), 175);
    director()->injectTouchEnded(Vec2(100.0f, 100.0f));
    EXPECT_EQ(button->getOpacity(), 255);
}

TEST_F(ButtonOpacityTest, WithPressedPictureOpacityNeverChanges)
{
    ButtonOpacity* button = place(down);
    director()->injectTouchBegan(Vec2(100.0f, 100.0f));
    EXPECT_EQ(button->getOpacity(), 255);
    // The pressed picture is the feedback here, so it must be showing while the opacity stays put.
    EXPECT_TRUE(button->getRendererClicked()->isVisible());
    director()->injectTouchEnded(Vec2(100.0f, 100.0f));
    EXPECT_EQ(button->getOpacity(), 255);
}

TEST_F(ButtonOpacityTest, DisabledGreysTheIconAndEnablingRestoresIt)
{
    ButtonOpacity* button = place("");
    engine::Sprite* iconSprite = iconOf(button);
    ASSERT_NE(iconSprite, nullptr);
    EXPECT_EQ(iconSprite->getProgram(), engine::Program::Standard);
    button->setEnabled(false);
    EXPECT_EQ(iconSprite->getProgram(), engine::Program::Grey);
    director()->injectTouchBegan(Vec2(100.0f, 100.0f)); // a disabled button takes no touch
    EXPECT_EQ(button->getOpacity(), 255);
    director()->injectTouchEnded(Vec2(100.0f, 100.0f));
    button->setEnabled(true);
    EXPECT_EQ(iconSprite->getProgram(), engine::Program::Standard);
}

} // namespace
