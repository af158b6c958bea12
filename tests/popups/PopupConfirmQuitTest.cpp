/*
 * Opens the quit confirmation popup, taps its two answers and compares what each one leaves
 * behind. YES has to flush the settings to the key-value store and put the director into its
 * ending state, while NO just closes the popup over the same scene. The fixture's place() opens
 * the popup and clears the action log and the sound count, so the exact comparisons after it cover
 * the tap alone.
 */
#include "popups/PopupConfirmQuit.h"

#include "PopupTestSupport.h"

#include "engine/io/KeyValueStore.h"
#include "engine/text/Label.h"
#include "ui/ButtonOpacity.h"

#include <string>
#include <vector>

using engine::Vec2;

namespace
{

class PopupConfirmQuitTest : public popuptest::PopupTest
{
  protected:
    // Waits 0.2 s for the opening to finish before handing the popup over, since the tests tap at
    // its buttons' places on screen.
    PopupConfirmQuit* place()
    {
        PopupConfirmQuit* popup = PopupConfirmQuit::create();
        EXPECT_NE(popup, nullptr);
        scene->addChild(popup, 10);
        popup->prepareAndShow();
        wait(0.2f);
        log.clear();
        soundsStartedSinceLastProbe();
        return popup;
    }
};

TEST_F(PopupConfirmQuitTest, YesWritesTheSettingsOutBeforeTheApplicationEnds)
{
    UserDefaultEnc::getInstance()->setStringForKey("hs", "4321");
    PopupConfirmQuit* popup = place();
    // Absent before the tap, so the value found afterwards must have been written by YES and not
    // by setStringForKey().
    EXPECT_FALSE(engine::KeyValueStore::getInstance().hasKey("hs"));
    tap(popup->getYesButton());
    EXPECT_EQ(engine::KeyValueStore::getInstance().getStringForKey("hs"), UserDefaultEnc::base64_encode("4321"));
    EXPECT_TRUE(director()->isEnding());
    EXPECT_EQ(log, std::vector<std::string>{"googleTracking|UX|QuitPopup_Btn_Yes|1"});
    EXPECT_EQ(soundsStartedSinceLastProbe(), 1);
    EXPECT_TRUE(popup->getIsHiding());
}

TEST_F(PopupConfirmQuitTest, NoHidesTheInHouseAdAndClosesOnly)
{
    PopupConfirmQuit* popup = place();
    tap(popup->getNoButton());
    EXPECT_EQ(log, (std::vector<std::string>{"hideAdInHouse", "googleTracking|UX|QuitPopup_Btn_No|1"}));
    EXPECT_EQ(soundsStartedSinceLastProbe(), 1);
    wait(0.2f);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(director()->isEnding());
    EXPECT_EQ(director()->getRunningScene(), scene);
}

TEST_F(PopupConfirmQuitTest, TheBoxIsAsWideAsTheBoardPlus20AndCentred)
{
    const struct
    {
        engine::Size window;
        float cell;
    } cases[] = {{{640.0f, 1136.0f}, 56.0f}, {{524.3f, 1136.0f}, 46.0f}};
    for (const auto& c : cases)
    {
        // Set before place(), which builds and opens the popup under the resolution then in force.
        ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f), c.window);
        ASSERT_EQ(ResolutionManager::getInstance()->getCellSize(), c.cell);
        PopupConfirmQuit* popup = place();
        engine::Node* box = popup->getContentBox();
        // The box follows the ten-cell board: a cell of 56 gives 10 x 56 + 20 = 580, a cell of 46
        // gives 480.
        EXPECT_FLOAT_EQ(box->getScale() * PopupConfirmQuit::BOX_WIDTH, 10.0f * c.cell + 20.0f);
        const engine::Size visible = director()->getVisibleSize();
        EXPECT_EQ(box->convertToWorldSpace(Vec2()), Vec2(visible.width / 2.0f, visible.height / 2.0f));
        EXPECT_EQ(popup->getQuestionLabel()->getString(), "ARE YOU SURE YOU WANT TO\nLEAVE THIS GAME?");
        EXPECT_EQ(popup->getQuestionLabel()->getTextColor(), engine::Color4B(0, 0, 0, 255));
        EXPECT_EQ(popup->getQuestionLabel()->getStringNumLines(), 2);
        // YES on the right, NO on the left, both below the question.
        EXPECT_GT(centreOf(popup->getYesButton()).x, centreOf(popup->getNoButton()).x);
        EXPECT_LT(centreOf(popup->getYesButton()).y, centreOf(popup->getQuestionLabel()).y);
        popup->removeFromParent();
    }
}

} // namespace
