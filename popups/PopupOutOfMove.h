#pragma once
// The game-over popup: slides up with the final score on a large score box (a tap opens the
// platform leaderboard, or asks to sign in), a home button and a replay button, and a blinking
// "TOUCH TO PREVIEW!" line. While a finger rests on the popup outside its buttons, the content and
// the backdrop disappear so that the final board can be seen; lifting the finger brings them back.
// Every opening shows a full-screen advertisement first.
//
// Each button sends a "UX" analytics event and the score-bucket event with the same action, then
// plays the click sound. Made once by the gameplay scene and reused; main thread only.

#include "popups/BasePopupShowFomBtm.h"

#include <cstdint>

namespace engine
{
class EventListenerTouchOneByOne;
class Label;
} // namespace engine
class ButtonOpacity;
class PopupHost;

class PopupOutOfMove : public BasePopupShowFomBtm
{
  public:
    static constexpr const char* PREVIEW_TEXT = "TOUCH TO PREVIEW!";
    // The backdrop's alpha when the preview ends, whatever getAlphaValueDarkLayer() says.
    static constexpr uint8_t PREVIEW_RESTORED_ALPHA = 150;

    // A picture or font that cannot be loaded leaves its element out (its getter gives nullptr).
    static PopupOutOfMove* create();
    ~PopupOutOfMove() override;
    bool init() override;

    // Shows the full-screen advertisement, opens the popup for `scene` (not owned; may be null)
    // with `score` in plain digits, and restarts the blink. `bestScore` is not used.
    void prepareAndShow(PopupHost* scene, int64_t score, int64_t bestScore);
    // The endless blink of the preview line: in 0.1 s, wait 0.2 s, out 0.1 s, wait 0.2 s.
    void runActionLabelTouchToPreview();

    void onLeaderboardClicked(engine::Ref* sender);
    void onHomeClicked(engine::Ref* sender);
    void onReplayClicked(engine::Ref* sender);

    PopupHost* getScene() const
    {
        return scene;
    }
    engine::Node* getContent() const
    {
        return content;
    }
    engine::Label* getScoreLabel() const
    {
        return scoreLabel;
    }
    engine::Label* getPreviewLabel() const
    {
        return previewLabel;
    }
    int64_t getScore() const
    {
        return score;
    }
    ButtonOpacity* getScoreBoxButton() const
    {
        return scoreBoxButton;
    }
    ButtonOpacity* getHomeButton() const
    {
        return homeButton;
    }
    ButtonOpacity* getReplayButton() const
    {
        return replayButton;
    }

    void onEnter() override;

  protected:
    PopupOutOfMove() = default;

  private:
    void trackButton(const char* action);
    void endPreview();

    PopupHost* scene = nullptr;      // not owned
    engine::Node* content = nullptr; // child
    engine::Label* scoreLabel = nullptr;
    engine::Label* previewLabel = nullptr;
    int64_t score = 0;
    engine::Node* previewTarget = nullptr;                         // child, below everything else of the popup
    engine::EventListenerTouchOneByOne* previewListener = nullptr; // retained
    ButtonOpacity* scoreBoxButton = nullptr;
    ButtonOpacity* homeButton = nullptr;
    ButtonOpacity* replayButton = nullptr;
};
