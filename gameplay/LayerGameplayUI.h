#pragma once
// The head-up layer of the gameplay scene: the top picture, the best-score cup with the current
// score to its left and the best score to its right, a back button at the left edge and a pause
// button at the right edge.
//
// Scores: the two labels are where the scores live; a score is read back as atol of its label's
// text (no digits = 0). The best-score label keeps the best score from before the game until the
// scene sets it again, so "NEW HIGH SCORE!" fires at most once per game: when an increase takes
// the score past a positive best score it had not passed yet.
//
// Counting up: an increase writes the new score into the label at once, but what the player sees
// counts up to it over a fraction of a second. Meanwhile the label is hidden and the count is drawn
// from ten digit pictures rendered once (a text label would render a new texture every frame);
// when the count arrives the label shows again. setCurrentScore and resetCurrentScore show their
// number at once.
//
// The layer asks its parent for the high-score effect, the pause popup and the way back to the
// menu through Host (the gameplay scene implements it); without such a parent those requests do
// nothing. Reference counted like every node; main thread only.

#include "engine/scene/Layer.h"

namespace engine
{
class Label;
class Sprite;
} // namespace engine
class ButtonOpacity;

class LayerGameplayUI : public engine::Layer
{
  public:
    static constexpr const char* FONT = "fonts/HelveticaNeue-Light.ttf";

    // What the layer asks of the scene it is added to.
    class Host
    {
      public:
        virtual void showHighScoreEffect() = 0;
        virtual void showPopupPause() = 0;
        virtual void gotoMainMenuScene() = 0;

      protected:
        ~Host() = default;
    };

    // nullptr when the layer cannot be initialised. Missing pictures leave their elements empty
    // (a missing button is left out); without the font the labels still hold the scores.
    static LayerGameplayUI* create();
    bool init() override;
    ~LayerGameplayUI() override;

    // Adds `points` to the current score and returns it; asks the host for the high-score effect
    // (and plays its sound) when the score has just passed a positive best score.
    long increaseCurrentScore(int points);
    void setCurrentScore(long score);
    // Writes "0".
    void resetCurrentScore();
    long getCurrentScore();
    void setHighestScore(long score);
    // Enables or disables touches on the pause button; the back button stays usable.
    void setTouchUIEnable(bool enable);

    void onPauseClick(engine::Ref* sender);
    void onBackClick(engine::Ref* sender);

    // The elements, for the scene and tests (nullptr when missing).
    engine::Label* getCurrentScoreLabel() const
    {
        return currentScoreLabel;
    }
    engine::Label* getHighestScoreLabel() const
    {
        return highestScoreLabel;
    }
    engine::Sprite* getCupSprite() const
    {
        return cupSprite;
    }
    ButtonOpacity* getPauseButton() const
    {
        return pauseButton;
    }
    ButtonOpacity* getBackButton() const
    {
        return backButton;
    }
    // Whether the shown score is still counting up to the label's score, and the number shown now.
    bool isCountingUp() const;
    long getShownScore() const;

  protected:
    LayerGameplayUI() = default;

  private:
    class ScoreCounter;

    Host* getHost() const;
    // Shows `score` at once (no count), stopping a count under way.
    void showScoreNow(long score);

    engine::Label* currentScoreLabel = nullptr;
    engine::Label* highestScoreLabel = nullptr;
    engine::Sprite* cupSprite = nullptr;
    ButtonOpacity* pauseButton = nullptr;
    ButtonOpacity* backButton = nullptr;
    engine::Size visibleSize;
    engine::Vec2 visibleOrigin;
    ScoreCounter* counter = nullptr; // child drawn over the current-score label while counting
};
