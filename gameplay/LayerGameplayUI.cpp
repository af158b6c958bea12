/*
 * Shows the score row of the play scene and passes its button presses to the parent node. The text
 * of the current score label is the score itself: it takes the new total at once, and reading the
 * score parses it back. A gain is animated by a separate counter that stands in the label's place
 * while the label is hidden, then hides itself and brings the label back. The score methods use
 * both labels without a null check, so init() must have run before them. The parent is looked up
 * at each use.
 */
#include "gameplay/LayerGameplayUI.h"

#include "app/SoundManager.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "platform/GAManager.h"
#include "platform/NativeUtils.h"
#include "ui/ButtonOpacity.h"
#include "ui/Util.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using engine::Color4B;
using engine::Label;
using engine::Size;
using engine::Vec2;

namespace
{

constexpr float SCORE_FONT_SIZE = 60.0f;
constexpr float SCORE_BOX_HEIGHT = 150.0f;
const Color4B CURRENT_SCORE_COLOR{43, 148, 246, 255};
const Color4B HIGHEST_SCORE_COLOR{88, 203, 83, 255};

// How long the shown score takes to count up to the new one: a small gain settles quickly, a
// large one (a multi-line clear) takes a little longer, never so long that it lags the next drop.
float countDuration(long gain)
{
    // A gain of 10 takes 0.33 s and a gain of 100 or more takes the full 0.6 s. The lower bound
    // also keeps the result above zero, which update() needs because it divides by it.
    return std::clamp(0.3f + 0.003f * static_cast<float>(gain), 0.3f, 0.6f);
}

float easeOutCubic(float t)
{
    // Fast at first, then slowing: t = 0.5 gives 1 - 0.125 = 0.875, so seven eighths of a gain
    // show at half time. t = 1 gives exactly 1, so a count ends on its target.
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}

// Width of a sprite made from `picture` (0 when it cannot be made).
float pictureWidth(const std::string& picture)
{
    engine::Sprite* sprite = Util::createSprite(picture, Vec2());
    return sprite != nullptr ? sprite->getContentSize().width : 0.0f;
}

// The score labels hold the scores: without the font they are still made (empty, silent) so that
// the game keeps its score.
Label* createScoreLabel(const Vec2& position, const std::string& text, engine::TextHAlignment alignment)
{
    Label* label = Util::createLabel(position, LayerGameplayUI::FONT, text, SCORE_FONT_SIZE, alignment,
                                     engine::TextVAlignment::CENTER);
    if (label == nullptr)
    {
        label = Label::create();
        label->setString(text);
        label->setPosition(position);
        label->setAlignment(alignment, engine::TextVAlignment::CENTER);
    }
    return label;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The counting score: a number drawn from eleven one-glyph labels ("0" to "9" and "-"), each
// rendered into its texture once, laid out like the score label (right-aligned and vertically
// centred in the same box, shrunk to fit). A frame of counting costs a few textured quads.

class LayerGameplayUI::ScoreCounter : public engine::Node
{
  public:
    static ScoreCounter* create(const Label& like)
    {
        auto* counter = new ScoreCounter();
        return engine::autoreleaseIfInit(counter, counter->initLike(like));
    }

    bool isCounting() const
    {
        return counting;
    }
    long getShown() const
    {
        return shown;
    }

    // Counts from `from` to `to`; `onArrived` runs when it gets there.
    void countTo(long from, long to, std::function<void()> onArrived)
    {
        // A call during a count replaces it: the clock restarts and the earlier callback is
        // dropped without being run. Only the last call's callback can arrive.
        start = from;
        target = to;
        shown = from;
        elapsed = 0.0f;
        duration = countDuration(std::labs(to - from));
        arrived = std::move(onArrived);
        // A running count is already scheduled, so it is not scheduled a second time.
        if (!counting)
        {
            counting = true;
            scheduleUpdate();
        }
        setVisible(true);
        engine::Node::markChanged();
    }

    void stop()
    {
        // The pending callback is discarded, not run. Whoever stops a count early must show the
        // label again, as showScoreNow() does.
        if (counting)
            unscheduleUpdate();
        counting = false;
        arrived = nullptr;
        setVisible(false);
    }

    void update(float dt) override
    {
        if (!counting)
            return;
        elapsed += dt;
        const float t = std::min(1.0f, elapsed / duration);
        // Counting 100 to 150 lasts 0.45 s; at 0.225 s the eased share is 0.875, so 43.75 rounds
        // to 44 and 144 is shown. Working from the start value each frame keeps rounding errors
        // from adding up.
        const long next = start + std::lround(static_cast<double>(target - start) * double{easeOutCubic(t)});
        // Frames whose rounded number is the same ask for no redraw.
        if (next != shown)
        {
            shown = next;
            engine::Node::markChanged();
        }
        if (t >= 1.0f)
        {
            // The callback is moved out first because stop() clears it. It runs last, when the
            // counter is already idle, so a new count started from it would not be stopped here.
            std::function<void()> done = std::move(arrived);
            stop();
            if (done)
                done();
        }
    }

    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override
    {
        // The digits of the shown number, most significant first, without touching the heap.
        std::array<int, 24> glyphIndex{};
        size_t count = 0;
        unsigned long magnitude =
            shown < 0 ? 0ul - static_cast<unsigned long>(shown) : static_cast<unsigned long>(shown);
        // The body runs at least once, so 0 still draws one digit. The bound leaves one place free
        // for the minus sign.
        do
        {
            // Digits come out lowest first: 305 gives 5, 0, 3. The sign is appended after them,
            // and the reversal puts everything in reading order.
            glyphIndex[count++] = static_cast<int>(magnitude % 10ul);
            magnitude /= 10ul;
        } while (magnitude > 0 && count < glyphIndex.size() - 1);
        if (shown < 0)
            glyphIndex[count++] = MINUS;
        std::reverse(glyphIndex.begin(), glyphIndex.begin() + static_cast<std::ptrdiff_t>(count));

        float width = 0.0f;
        for (size_t i = 0; i < count; ++i)
            width += glyphs[static_cast<size_t>(glyphIndex[i])]->getContentSize().width;
        const Size& box = getContentSize();
        const float height = glyphs[0]->getContentSize().height;
        // The scale only shrinks. The height test uses the width-corrected scale, so the tighter
        // of the two limits wins: a 400 by 70 number in a 200 by 150 box is drawn at 0.5.
        float scale = 1.0f;
        if (width > box.width && width > 0.0f)
            scale = box.width / width;
        if (height * scale > box.height && height > 0.0f)
            scale = box.height / height;

        const uint8_t opacity = getDisplayedOpacity();
        float x = box.width - width * scale;
        const float y = (box.height - height * scale) * 0.5f;
        for (size_t i = 0; i < count; ++i)
        {
            // One label serves every occurrence of its digit, so 100 visits the "0" label twice
            // with different transforms. The glyphs are not children of this node, so its opacity
            // has to be handed to them here.
            Label* glyph = glyphs[static_cast<size_t>(glyphIndex[i])].get();
            if (glyph->getOpacity() != opacity)
                glyph->setOpacity(opacity);
            const engine::AffineTransform place{scale, 0.0f, 0.0f, scale, x, y};
            glyph->visit(renderer, nodeToWorld.concat(place));
            x += glyph->getContentSize().width * scale;
        }
    }

  private:
    static constexpr int MINUS = 10;

    ScoreCounter() = default;

    // Copies the label's font, colour, anchor, position and size once. Later changes to the label
    // do not reach the counter, so the label must be fully set up before this.
    bool initLike(const Label& like)
    {
        if (!engine::Node::init())
            return false;
        const engine::TTFConfig& config = like.getTTFConfig();
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            const std::string text = i == MINUS ? std::string("-") : std::string(1, static_cast<char>('0' + i));
            Label* glyph = Label::createWithTTF(text, config.fontFilePath, config.fontSize);
            if (glyph == nullptr)
                return false;
            glyph->setTextColor(like.getTextColor());
            glyph->setAnchorPoint(Vec2()); // placed by its bottom left corner in draw()
            glyphs[i] = glyph;
        }
        setAnchorPoint(like.getAnchorPoint());
        setPosition(like.getPosition());
        setContentSize(like.getContentSize());
        setVisible(false);
        return true;
    }

    // These references keep the glyphs alive, since no parent node holds them. Index 0 to 9 is the
    // digit itself and MINUS is the last entry.
    std::array<engine::RefPtr<Label>, 11> glyphs;
    long start = 0;
    long target = 0;
    long shown = 0;
    float elapsed = 0.0f;
    float duration = 0.3f;
    bool counting = false;
    std::function<void()> arrived;
};

// ---------------------------------------------------------------------------------------------

LayerGameplayUI* LayerGameplayUI::create()
{
    auto* layer = new LayerGameplayUI();
    return engine::autoreleaseIfInit(layer, layer->init());
}

LayerGameplayUI::~LayerGameplayUI() = default;

bool LayerGameplayUI::init()
{
    if (!engine::Layer::init())
        return false;
    engine::Director* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    const Vec2 topPosition(visibleOrigin.x + 0.5f * w, visibleOrigin.y + 0.5f * h + 500.0f);
    if (engine::Sprite* top = Util::createSprite("1000+.png", topPosition))
        addChild(top);

    const Vec2 cupPosition(topPosition.x, topPosition.y - 95.0f);
    cupSprite = Util::createSprite("cup_highscore.png", cupPosition);
    if (cupSprite != nullptr)
    {
        cupSprite->setScale(0.5f);
        addChild(cupSprite);
    }

    // Measured before the labels are laid out, because each score box ends where the button on its
    // side begins. A picture that cannot be made counts as 0 and leaves its room to the score.
    const float backWidth = pictureWidth("ic_back_new.png");
    const float pauseWidth = pictureWidth("btn_pause_0.png");

    currentScoreLabel =
        createScoreLabel(Vec2(cupPosition.x - 60.0f, cupPosition.y), "0", engine::TextHAlignment::RIGHT);
    currentScoreLabel->setTextColor(CURRENT_SCORE_COLOR);
    currentScoreLabel->setAnchorPoint(Vec2(1.0f, 0.5f));
    // The box grows leftwards from 60 units left of the cup. With w = 720 and a 80 wide back
    // picture it is 360 - 60 - 80 - 20 = 200 wide; the 20 covers the button's 10 unit margin and a
    // 10 unit gap. The lower bound stops a narrow screen from giving a negative width.
    currentScoreLabel->setDimensions(std::max(0.0f, 0.5f * w - 60.0f - backWidth - 20.0f), SCORE_BOX_HEIGHT);
    currentScoreLabel->setOverflow(Label::Overflow::SHRINK);
    addChild(currentScoreLabel);

    highestScoreLabel = createScoreLabel(Vec2(cupPosition.x + 60.0f, cupPosition.y), "0", engine::TextHAlignment::LEFT);
    // Mirrors the current score: anchored on its left edge, it grows rightwards towards the pause
    // button.
    highestScoreLabel->setTextColor(HIGHEST_SCORE_COLOR);
    highestScoreLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
    highestScoreLabel->setDimensions(std::max(0.0f, 0.5f * w - 60.0f - pauseWidth - 20.0f), SCORE_BOX_HEIGHT);
    highestScoreLabel->setOverflow(Label::Overflow::SHRINK);
    addChild(highestScoreLabel);

    pauseButton = Util::createButton("btn_pause_0.png", "btn_pause_1.png", "",
                                     Vec2(cupPosition.x + 0.5f * w - 0.5f * pauseWidth - 10.0f, cupPosition.y), 1.0f,
                                     [this](engine::Ref* sender) { onPauseClick(sender); });
    if (pauseButton != nullptr)
        addChild(pauseButton);

    backButton = Util::createButton("ic_back_new.png", "ic_back_new.png", "",
                                    Vec2(cupPosition.x - 0.5f * w + 0.5f * backWidth + 10.0f, cupPosition.y), 0.5f,
                                    [this](engine::Ref* sender) { onBackClick(sender); });
    if (backButton != nullptr)
        addChild(backButton);

    // Without the font there is nothing to count with: scores then change at once.
    counter = ScoreCounter::create(*currentScoreLabel);
    // Sharing the label's parent makes the copied position mean the same place on screen.
    if (counter != nullptr)
        addChild(counter);
    return true;
}

LayerGameplayUI::Host* LayerGameplayUI::getHost() const
{
    // Null when there is no parent or the parent is not a Host; callers then skip the host's part.
    return dynamic_cast<Host*>(getParent());
}

long LayerGameplayUI::increaseCurrentScore(int points)
{
    const long oldScore = getCurrentScore();
    const long newScore = oldScore + points;
    // Must be read before the label is rewritten, since an idle counter makes this read the label.
    // If 112 is showing on the way to 120 and 30 points arrive, the new count runs from 112 to 150
    // without a jump.
    const long shownBefore = getShownScore();
    currentScoreLabel->setString(std::to_string(newScore));
    if (counter != nullptr && newScore > shownBefore)
    {
        currentScoreLabel->setVisible(false);
        counter->countTo(shownBefore, newScore, [this] { currentScoreLabel->setVisible(true); });
    }
    else
    {
        showScoreNow(newScore);
    }

    const long best = std::atol(highestScoreLabel->getString().c_str());
    // True only for the drop that passes the best score. With a best of 100, going from 90 to 110
    // fires and 110 to 120 does not, even while the best label still reads 100. Equalling the best
    // does not fire, nor does a best of 0.
    if (newScore > best && oldScore <= best && best >= 1)
    {
        if (Host* host = getHost())
            host->showHighScoreEffect();
        SoundManager::getInstance()->playSoundEffectHighScore();
    }
    return newScore;
}

void LayerGameplayUI::showScoreNow(long score)
{
    currentScoreLabel->setString(std::to_string(score));
    if (counter != nullptr)
        counter->stop();
    // Needed after stop(), which drops the callback that would have shown the label.
    currentScoreLabel->setVisible(true);
}

void LayerGameplayUI::setCurrentScore(long score)
{
    showScoreNow(score);
}

void LayerGameplayUI::resetCurrentScore()
{
    showScoreNow(0);
}

long LayerGameplayUI::getCurrentScore()
{
    // Gives the full total even during a count; getShownScore() gives the number on screen.
    return std::atol(currentScoreLabel->getString().c_str());
}

void LayerGameplayUI::setHighestScore(long score)
{
    highestScoreLabel->setString(std::to_string(score));
}

bool LayerGameplayUI::isCountingUp() const
{
    return counter != nullptr && counter->isCounting();
}

long LayerGameplayUI::getShownScore() const
{
    return isCountingUp() ? counter->getShown() : std::atol(currentScoreLabel->getString().c_str());
}

void LayerGameplayUI::setTouchUIEnable(bool enable)
{
    // Acts on the pause button alone; the back button's touch state is left as it is.
    if (pauseButton != nullptr)
        pauseButton->setTouchEnabled(enable);
}

void LayerGameplayUI::onPauseClick(engine::Ref* /*sender*/)
{
    GAManager::getInstance()->trackingEvent("UX", "GameScene_Btn_Pause", 1);
    SoundManager::getInstance()->playSoundEffectBtnClick();
    if (Host* host = getHost())
        host->showPopupPause();
}

void LayerGameplayUI::onBackClick(engine::Ref* /*sender*/)
{
    GAManager::getInstance()->trackingEvent("UX", "GameScene_Btn_Back", 1);
    SoundManager::getInstance()->playSoundEffectBtnClick();
    NativeUtils::showFullScreenAd();
    if (Host* host = getHost())
        host->gotoMainMenuScene();
}
