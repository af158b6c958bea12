// Tab and Enter on a popup open over the play: the focus stays on the popup's buttons, Enter presses the
// focused one through its tap path, and the keys go back to the play when the popup has closed.

#include "GameplayTestSupport.h"

#include "engine/events/Event.h"
#include "engine/widgets/FocusNavigator.h"
#include "engine/widgets/FocusRing.h"
#include "gameplay/KeyboardPlayCom.h"
#include "platform/NativeUtils.h"
#include "popups/PopupConfirmQuit.h"
#include "popups/PopupManager.h"
#include "ui/ButtonOpacity.h"

namespace
{

using engine::KeyCode;
using gameplaytest::GameplayTest;

// Each test starts with the quit popup open over a running play and nothing focused. The call list
// is emptied last, so it holds only what the test's own keys bring about.
class PopupFocusTest : public GameplayTest
{
  protected:
    void SetUp() override
    {
        GameplayTest::SetUp();
        engine::FocusNavigator::getInstance().install();
        // Records each native call as one line, the method and then its arguments, such as
        // "googleTracking|UX|QuitPopup_Btn_No|1". The observer holds a pointer to this fixture, so
        // TearDown has to remove it before the fixture is gone.
        NativeUtils::setCallObserver([this](const char* method, const std::vector<std::string>& args) {
            std::string line = method;
            for (const std::string& arg : args)
                line += "|" + arg;
            calls.push_back(line);
        });
        startWith(boardWith({}), {bar(3, 4), blockOf({{0, 0}}, 6), bar(2, 8)});
        popup = PopupConfirmQuit::create();
        ASSERT_NE(popup, nullptr);
        scene->addChild(popup, 10);
        popup->prepareAndShow();
        // Gives the popup time to finish opening, since a popup in motion may not take a press.
        seconds(0.5);
        calls.clear();
    }
    void TearDown() override
    {
        NativeUtils::setCallObserver(nullptr);
        engine::FocusNavigator::getInstance().uninstall();
        PopupManager::resetForTests();
        GameplayTest::TearDown();
    }
    static void key(int code)
    {
        // Press and release come with no frame between them, so the checks after a key see what it
        // did at once, before any animation has moved on.
        director()->injectKeyPressed(code);
        director()->injectKeyReleased(code);
    }
    static engine::Node* focused()
    {
        return engine::FocusNavigator::getInstance().getFocused();
    }
    // Effect sounds started since the last call.
    int newSounds()
    {
        // Compares sound ids with those seen so far. With 1 and 2 seen and 2 and 5 there now, the
        // result is 1, and 5 joins the seen ones. Ids are never removed, so a sound counts once
        // however long it plays.
        const std::set<int> now = soundsNow();
        int started = 0;
        for (int id : now)
            started += seen.count(id) == 0 ? 1 : 0;
        seen.insert(now.begin(), now.end());
        return started;
    }

    PopupConfirmQuit* popup = nullptr;
    std::vector<std::string> calls;
    std::set<int> seen;
};

TEST_F(PopupFocusTest, TabMovesOverThePopupsButtonsAndEnterPressesTheFocusedOne)
{
    // This key picks up a tray block when the play has the keys, as the end of this test shows.
    key(KeyCode::digit(1));
    EXPECT_FALSE(layer->getKeyboardPlay()->isHolding()) << "no play under the popup";

    key(KeyCode::TAB);
    EXPECT_EQ(focused(), popup->getNoButton()) << "NO is on the left";
    key(KeyCode::TAB);
    EXPECT_EQ(focused(), popup->getYesButton());
    key(KeyCode::BACK_TAB);
    EXPECT_EQ(focused(), popup->getNoButton());
    engine::FocusRing* ring = engine::FocusNavigator::getInstance().getRing();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getBox(), engine::FocusNavigator::worldBoxOf(popup->getNoButton()));

    // The result is dropped on purpose: the call marks the sounds so far as seen, so that the next
    // one counts only those of the Enter key.
    newSounds();
    key(KeyCode::ENTER);
    EXPECT_EQ(calls, (std::vector<std::string>{"hideAdInHouse", "googleTracking|UX|QuitPopup_Btn_No|1"}));
    EXPECT_EQ(newSounds(), 1) << "the click";
    EXPECT_TRUE(popup->getIsHiding());
    EXPECT_FALSE(director()->isEnding());

    // Closed: the play has no buttons, so the ring goes; the digits are the play's again.
    seconds(0.5);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(focused(), nullptr);
    EXPECT_FALSE(ring->isVisible());
    key(KeyCode::digit(1));
    EXPECT_TRUE(layer->getKeyboardPlay()->isHolding());
}

TEST_F(PopupFocusTest, EnterOnYesQuitsAsATapDoes)
{
    UserDefaultEnc::getInstance()->setStringForKey("hs", "77");
    // With nothing focused yet, stepping backwards begins at the last button, YES, where Tab
    // begins at NO.
    key(KeyCode::BACK_TAB);
    EXPECT_EQ(focused(), popup->getYesButton());
    key(KeyCode::ENTER);
    // The whole list is compared: unlike NO, YES makes no "hideAdInHouse" call.
    EXPECT_EQ(calls, std::vector<std::string>{"googleTracking|UX|QuitPopup_Btn_Yes|1"});
    EXPECT_TRUE(director()->isEnding());
    // The store keeps the base64 form of the text, so the plain "77" set above is encoded before
    // comparing.
    EXPECT_EQ(engine::KeyValueStore::getInstance().getStringForKey("hs"), UserDefaultEnc::base64_encode("77"));
}

TEST_F(PopupFocusTest, EnterDuringTheClosingPressesNothing)
{
    key(KeyCode::TAB);
    key(KeyCode::ENTER); // NO: the popup starts closing
    ASSERT_TRUE(popup->getIsHiding());
    // Drops the calls made by NO. No time passes between the keys, so the popup is still closing
    // at the second Enter.
    calls.clear();
    key(KeyCode::TAB);
    EXPECT_EQ(focused(), popup->getYesButton()) << "the closing popup still holds the focus";
    key(KeyCode::ENTER);
    EXPECT_TRUE(calls.empty()) << "its blocker takes the tap, as it takes a finger's";
    EXPECT_FALSE(director()->isEnding());
}

} // namespace
