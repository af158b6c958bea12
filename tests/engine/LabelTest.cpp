/*
 * Checks the text label from the outside: how it measures, wraps, aligns, shrinks and colours
 * text, how fonts are cached for it, and how surfaces are blended at extreme coordinates. Layout
 * tests read the letter sprites through boxOf; drawing tests put a label in a scene, draw it with
 * a headless renderer and count the pixels read back. Label coordinates are design units with y
 * going up, while readPixel takes output pixels with y counted from the top. The Director, the
 * font cache, the log's problem counter and the resource root outlive a single test, so tests
 * reset them or compare differences.
 */
#include "engine/text/Label.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/text/FontSystem.h"
#include "engine/text/FontTTF.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

using engine::Color4B;
using engine::Director;
using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;

namespace
{

// Both fonts are read by absolute path, so the machine running the tests must have them installed
// there. Without the file createWithTTF returns null, as the missing-font test below shows.
const std::string SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string LIGHT = "/usr/share/fonts/truetype/lato/Lato-Light.ttf";

// Left, right, bottom and top of a letter sprite in the label's coordinates.
struct Box
{
    float left, right, bottom, top;
};
// Works from the sprite's centre, so it assumes a centre anchor and no rotation. A 30 x 40 letter
// at scale 0.5 and position (50, 20) gives left 42.5, right 57.5, bottom 10 and top 30. The letter
// must not be null, so callers skip the index of a line break.
Box boxOf(engine::Sprite* letter)
{
    const Size& size = letter->getContentSize();
    const float w = size.width * letter->getScaleX();
    const float h = size.height * letter->getScaleY();
    return {letter->getPositionX() - w / 2, letter->getPositionX() + w / 2, letter->getPositionY() - h / 2,
            letter->getPositionY() + h / 2};
}

// Gives the tests a headless Director in its reset state and an empty font cache after the
// previous test, so that glyph and font counts do not depend on the order of the tests.
class LabelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Silent hides the messages but does not stop the counting: the missing-font tests still
        // see getLoggedProblemCount rise at this level.
        engine::setLogLevel(engine::LogLevel::Silent);
        // The Director is one shared object, so the reset comes before setHeadless; the other way
        // round, the reset could undo the setting.
        Director::getInstance()->reset();
        Director::getInstance()->setHeadless(true);
    }
    void TearDown() override
    {
        Director::getInstance()->reset();
        // Labels in held_ are destroyed after TearDown, so they outlive this call. That works
        // because a label keeps its own fonts valid when the cache forgets them.
        engine::FontTTF::clearCache();
    }
    // Keeps a label alive past the frame's pool drain.
    Label* keep(Label* label)
    {
        held_.push_back(label);
        return label;
    }
    // Owning references, released when gtest destroys the fixture object at the end of the test.
    std::vector<engine::RefPtr<Label>> held_;
};

TEST_F(LabelTest, ShrinkScalesALongTextDownToFitItsBox)
{
    // A digit of this font is about 0.56 of the font size wide, so at size 60 one digit takes some
    // 33 units, 7 take about 234 and 15 about 500. Against a box 200 wide, just the first case
    // fits without shrinking.
    const struct
    {
        const char* text;
        bool shrinks;
    } cases[] = {{"7", false}, {"1234567", true}, {"123456789012345", true}};
    for (const auto& c : cases)
    {
        Label* label = Label::createWithTTF(c.text, SANS, 60.0f, Size(200.0f, 150.0f), TextHAlignment::RIGHT,
                                            TextVAlignment::CENTER);
        ASSERT_NE(label, nullptr);
        label->setOverflow(Label::Overflow::SHRINK);
        // Shrinking changes the rendering font size and leaves the content size at the requested
        // box, so the surrounding layout does not move with the text.
        EXPECT_EQ(label->getContentSize(), Size(200.0f, 150.0f)) << c.text;
        EXPECT_EQ(label->getRenderingFontSize() < 60.0f, c.shrinks) << c.text;
        EXPECT_EQ(label->getStringNumLines(), 1) << c.text;
        const Box first = boxOf(label->getLetter(0));
        const Box last = boxOf(label->getLetter(label->getStringLength() - 1));
        // The half unit of slack here and at the right edge absorbs rounding in the letter
        // positions.
        EXPECT_GE(first.left, -0.5f) << c.text;
        EXPECT_LE(last.right, 200.5f) << c.text;
        if (c.shrinks)
        {
            // A lower bound is needed as well: a label shrunk to a tiny size would pass both edge
            // checks. Shrunk text must fill more than 170 of the 200 units.
            EXPECT_GT(last.right - first.left, 170.0f) << "shrinks no more than needed: " << c.text;
        }
        // Right aligned: the text ends at the right edge.
        EXPECT_NEAR(last.right, 200.0f, 8.0f) << c.text;
    }
}

TEST_F(LabelTest, ShrinkWithoutOverflowingTextKeepsTheSizeAndOtherModesDoNot)
{
    Label* label = Label::createWithTTF("1234567890", SANS, 60.0f, Size(100.0f, 80.0f));
    ASSERT_NE(label, nullptr);
    // The text is far wider than 100 units, yet the size stays at 60 until SHRINK is chosen.
    EXPECT_FLOAT_EQ(label->getRenderingFontSize(), 60.0f);
    label->setOverflow(Label::Overflow::SHRINK);
    const float shrunk = label->getRenderingFontSize();
    // Ten digits need about 334 units at size 60, so fitting 100 takes a size near 60 * 100 / 334
    // = 18, well below the bound of 30.
    EXPECT_LT(shrunk, 30.0f);
    // The fit must start again from the configured size for a new text; starting from the last
    // shrunk size would leave "1" small.
    label->setString("1");
    EXPECT_FLOAT_EQ(label->getRenderingFontSize(), 60.0f) << "a short text goes back to the full size";
}

TEST_F(LabelTest, LineBreaksAndHorizontalAlignmentPlaceLetters)
{
    // Indices count the line break too: a and b are 0 and 1, the break is 2, and the second line
    // runs from 3 to 8. The letter lookups below rely on this.
    const std::string text = "ab\nabcdef";
    for (TextHAlignment align : {TextHAlignment::LEFT, TextHAlignment::CENTER, TextHAlignment::RIGHT})
    {
        // With an empty Size there is no box to align in, so the lines are aligned against each
        // other, within the width of the longer one.
        Label* label = Label::createWithTTF(text, SANS, 40.0f, Size(), align);
        ASSERT_NE(label, nullptr);
        Label* single = Label::createWithTTF("ab", SANS, 40.0f);
        EXPECT_EQ(label->getStringNumLines(), 2);
        EXPECT_GT(label->getContentSize().height, 1.8f * single->getContentSize().height);
        EXPECT_EQ(label->getLetter(2), nullptr) << "a line break has no sprite";
        const Box line1First = boxOf(label->getLetter(0));
        const Box line1Last = boxOf(label->getLetter(1));
        const Box line2First = boxOf(label->getLetter(3));
        const Box line2Last = boxOf(label->getLetter(8));
        // y goes up, so the lower line has the smaller top.
        EXPECT_LT(line2First.top, line1First.top - 30.0f) << "second line lies below the first";
        switch (align)
        {
        case TextHAlignment::LEFT:
            EXPECT_NEAR(line1First.left, line2First.left, 0.5f);
            break;
        case TextHAlignment::RIGHT:
            EXPECT_NEAR(line1Last.right, line2Last.right, 2.0f);
            break;
        case TextHAlignment::CENTER:
            // Left plus right is twice the centre of a line, so the tolerance of 3 allows the two
            // centres to differ by 1.5 units.
            EXPECT_NEAR(line1First.left + line1Last.right, line2First.left + line2Last.right, 3.0f);
            break;
        }
        // Letters of a line run left to right.
        for (int i = 4; i <= 8; ++i)
            EXPECT_GT(label->getLetter(i)->getPositionX(), label->getLetter(i - 1)->getPositionX());
    }
}

TEST_F(LabelTest, CarriageReturnLineFeedBreaksOnce)
{
    Label* crlf = Label::createWithTTF("ab\r\ncd", SANS, 30.0f);
    Label* lf = Label::createWithTTF("ab\ncd", SANS, 30.0f);
    ASSERT_NE(crlf, nullptr);
    ASSERT_NE(lf, nullptr);
    EXPECT_EQ(crlf->getStringNumLines(), 2);
    // Equal sizes show that the carriage return adds no width either, besides not adding a third
    // line.
    EXPECT_EQ(crlf->getContentSize(), lf->getContentSize());
}

TEST_F(LabelTest, VerticalAlignmentPlacesTheTextInItsBox)
{
    // Filled in loop order (top, centre, bottom), which the two comparisons after the loop depend
    // on.
    float tops[3] = {};
    int i = 0;
    for (TextVAlignment align : {TextVAlignment::TOP, TextVAlignment::CENTER, TextVAlignment::BOTTOM})
    {
        Label* label = Label::createWithTTF("Hg", SANS, 40.0f, Size(300.0f, 300.0f), TextHAlignment::LEFT, align);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), Size(300.0f, 300.0f));
        const Box box = boxOf(label->getLetter(0));
        tops[i++] = box.top;
        switch (align)
        {
        case TextVAlignment::TOP:
            EXPECT_NEAR(box.top, 300.0f, 0.5f);
            break;
        case TextVAlignment::BOTTOM:
            // H has no descender, yet its box has to touch the bottom edge. Letter boxes therefore
            // span the height of the line and not just the inked part, and vertical alignment
            // places the line.
            EXPECT_NEAR(box.bottom, 0.0f, 0.5f);
            break;
        case TextVAlignment::CENTER:
            EXPECT_NEAR((box.top + box.bottom) / 2, 150.0f, 0.5f);
            break;
        }
    }
    EXPECT_GT(tops[0], tops[1]);
    EXPECT_GT(tops[1], tops[2]);
}

TEST_F(LabelTest, FixedWidthBreaksLinesBetweenWords)
{
    // A height of 0 leaves the height open while the width stays fixed at 120, so the text wraps
    // instead of being bounded from below.
    Label* label = Label::createWithTTF("one two three four", SANS, 30.0f, Size(120.0f, 0.0f));
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->getStringNumLines(), 3);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 120.0f);
    for (int i = 0; i < label->getStringLength(); ++i)
    {
        // The text holds no line break character, so these indices have sprites and can be used
        // without a null check. Invisible ones draw nothing and are left out of the edge check.
        if (label->getLetter(i)->isVisible())
        {
            EXPECT_LE(boxOf(label->getLetter(i)).right, 121.0f) << i;
        }
    }
}

TEST_F(LabelTest, MissingFontGivesNothingAndOneLogLine)
{
    const std::string missing = "/nonexistent/font.ttf";
    // The counter runs on across tests, so the difference from this reading is checked, not its
    // value. A difference of 1 also catches a failure reported twice on its way up through the
    // font and the label.
    unsigned before = engine::getLoggedProblemCount();
    EXPECT_EQ(Label::createWithTTF("x", missing, 20.0f), nullptr);
    EXPECT_EQ(engine::getLoggedProblemCount() - before, 1u);

    before = engine::getLoggedProblemCount();
    EXPECT_EQ(Label::createWithBMFont("/nonexistent/font.fnt", "x"), nullptr);
    EXPECT_EQ(engine::getLoggedProblemCount() - before, 1u);

    // An existing label switched to a missing font goes empty and still draws (nothing).
    Label* label = keep(Label::createWithTTF("text", SANS, 20.0f));
    engine::TTFConfig config = label->getTTFConfig();
    config.fontFilePath = missing;
    before = engine::getLoggedProblemCount();
    // A refused configuration does not keep the old text on show: the call returns false and the
    // label loses its letters. The frame drawn afterwards checks that such a label can stay in a
    // scene.
    EXPECT_FALSE(label->setTTFConfig(config));
    EXPECT_EQ(engine::getLoggedProblemCount() - before, 1u);
    EXPECT_TRUE(label->isEmptyLabel());
    EXPECT_EQ(label->getLetter(0), nullptr);
    auto renderer = engine::Renderer::createHeadless(64, 64);
    ASSERT_NE(renderer, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(label);
    renderer->drawFrame(scene);
}

TEST_F(LabelTest, TtfConfigCanBeReadChangedAndReapplied)
{
    Label* label = Label::createWithTTF("Abc", SANS, 20.0f);
    ASSERT_NE(label, nullptr);
    const Size small = label->getContentSize();
    // This is a copy, so editing it has no effect on the label until it is handed back through
    // setTTFConfig.
    engine::TTFConfig config = label->getTTFConfig();
    EXPECT_EQ(config.fontFilePath, SANS);
    EXPECT_FLOAT_EQ(config.fontSize, 20.0f);
    config.fontSize = 40.0f;
    ASSERT_TRUE(label->setTTFConfig(config));
    // Doubling the font size doubles the line height apart from rounding to whole pixels, hence
    // the tolerance of 3.
    EXPECT_NEAR(label->getContentSize().height, 2.0f * small.height, 3.0f);
    config.fontFilePath = LIGHT;
    ASSERT_TRUE(label->setTTFConfig(config));
    EXPECT_EQ(label->getTTFConfig().fontFilePath, LIGHT);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 40.0f);

    // The outline grows the text by its width on each side.
    const Size plain = label->getContentSize();
    label->enableOutline(Color4B(255, 0, 0, 255), 3);
    // The 6 is 3 on the left plus 3 on the right of the whole text. The three letters do not move
    // apart, or the width would grow by more.
    EXPECT_NEAR(label->getContentSize().width, plain.width + 6.0f, 0.5f);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 3);
}

TEST_F(LabelTest, SystemFontsAreFoundByNameAndUnknownNamesFallBack)
{
    // findFontFile returns a path, or an empty string when no family matches, so the first check
    // looks for the file name inside the path.
    EXPECT_NE(engine::FontSystem::findFontFile("Liberation Sans").find("LiberationSans"), std::string::npos);
    EXPECT_NE(engine::FontSystem::findFontFile("Arial"), "") << "an alias of an installed family";
    EXPECT_NE(engine::FontSystem::findFontFile("sans-serif"), "");
    EXPECT_EQ(engine::FontSystem::findFontFile("NoSuchFontFamilyXyz"), "");

    Label* label = Label::createWithSystemFont("Hello", "Liberation Sans", 30.0f);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isEmptyLabel());
    EXPECT_GT(label->getContentSize().width, 50.0f);
    label->setSystemFontSize(60.0f);
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 60.0f);
    EXPECT_GT(label->getContentSize().width, 100.0f);

    // An unknown name takes the game's bundled font from the resources.
    const std::string bundled = std::string(TILVANE_RESOURCE_DIR) + "/" + Label::BUNDLED_SYSTEM_FONT;
    Label* fallback = Label::createWithSystemFont("Hello", "NoSuchFontFamilyXyz", 30.0f);
    ASSERT_NE(fallback, nullptr) << "a system-font label is always made";
    // The bundled font may be absent where the tests run, so the part that needs it is
    // conditional. The label itself must exist in either case.
    if (std::filesystem::exists(bundled))
    {
        // FileUtils is shared by the whole process, so the root is cleared again below. The check
        // in between is an EXPECT, which carries on after a failure; an ASSERT would return early
        // and leave the root set for later tests.
        engine::FileUtils::getInstance().setResourceRoot(TILVANE_RESOURCE_DIR);
        fallback->setSystemFontName("NoSuchFontFamilyXyz");
        EXPECT_FALSE(fallback->isEmptyLabel());
        engine::FileUtils::getInstance().setResourceRoot("");
    }
}

TEST_F(LabelTest, StaticLabelRendersItsTextOnceUntilItChanges)
{
    auto renderer = engine::Renderer::createHeadless(200, 100);
    ASSERT_NE(renderer, nullptr);
    // An output 100 pixels high showing 100 design units gives one pixel per unit, so the label's
    // position and font size can be used as pixel values below.
    renderer->setDesignHeight(100.0f);
    engine::Scene* scene = engine::Scene::create();
    // Holds the scene across several drawFrame calls, which would otherwise be free to release it
    // at a pool drain.
    engine::RefPtr<engine::Scene> holdScene(scene);
    Label* label = Label::createWithTTF("WWW", SANS, 40.0f);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setPosition(100.0f, 50.0f);
    scene->addChild(label);
    for (int i = 0; i < 3; ++i)
        renderer->drawFrame(scene);
    EXPECT_EQ(label->getTextureRenderCount(), 1);
    // Red strokes where the text is, black elsewhere.
    int red = 0;
    // Row 50 runs through the middle of the centred text. A few solid pixels suffice, as the row
    // crosses just the thin strokes of the W's.
    for (int x = 60; x < 140; ++x)
    {
        const Color4B pixel = renderer->readPixel(x, 50);
        if (pixel.r > 200 && pixel.g < 60)
            ++red;
    }
    EXPECT_GT(red, 5);
    EXPECT_EQ(renderer->readPixel(5, 5), Color4B(0, 0, 0, 255));

    // Names the font the label draws with: at one pixel per unit the raster size is 40, with no
    // outline. It is fetched after the first frames so that the count already includes the W, and
    // "WW" then needs no new glyph.
    const auto font = engine::FontTTF::get(SANS, 40.0f, 0);
    const size_t glyphs = font->getCachedGlyphCount();
    label->setString("WW");
    renderer->drawFrame(scene);
    renderer->drawFrame(scene);
    EXPECT_EQ(label->getTextureRenderCount(), 2);
    EXPECT_EQ(font->getCachedGlyphCount(), glyphs) << "known glyphs are not rasterised again";
}

// A tint of the node (its colour) reaches the letters but not their outline, which keeps its own
// colour; the node's opacity fades both.
TEST_F(LabelTest, NodeColourTintsTheLettersButNotTheirOutline)
{
    auto renderer = engine::Renderer::createHeadless(200, 100);
    ASSERT_NE(renderer, nullptr);
    renderer->setDesignHeight(100.0f);
    engine::Scene* scene = engine::Scene::create();
    engine::RefPtr<engine::Scene> holdScene(scene);
    Label* label = Label::createWithTTF("HHH", SANS, 50.0f);
    ASSERT_NE(label, nullptr);
    label->enableOutline(Color4B(255, 0, 0, 255), 3);
    // Blue is chosen because it shares no channel with the red outline. If the tint multiplied the
    // outline as well, (255, 0, 0) by (0, 0, 255) would give black and the red count would
    // collapse.
    label->setColor(engine::Color3B{0, 0, 255});
    label->setPosition(100.0f, 50.0f);
    scene->addChild(label);
    auto count = [&](auto match) {
        int found = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                found += match(renderer->readPixel(x, y)) ? 1 : 0;
        return found;
    };
    auto red = [](const Color4B& p) { return p.r > 200 && p.g < 60 && p.b < 60; };
    auto blue = [](const Color4B& p) { return p.b > 200 && p.r < 60 && p.g < 60; };
    renderer->drawFrame(scene);
    EXPECT_GT(count(red), 100) << "the outline took the node's colour";
    EXPECT_GT(count(blue), 100) << "the letters did not take the node's colour";

    label->setOpacity(0);
    renderer->drawFrame(scene);
    EXPECT_EQ(count([](const Color4B& p) { return p.r > 20 || p.g > 20 || p.b > 20; }), 0);
    // Tint and opacity are thus applied when the finished texture is drawn. Baking them into it
    // would cost a new rasterisation at each step of a fade.
    EXPECT_EQ(label->getTextureRenderCount(), 1) << "a colour or opacity change renders nothing again";
}

// Text is rasterised at the output's pixel size (here 0.5 pixel per design unit) and must still
// cover the label's box on the screen, and only that.
TEST_F(LabelTest, TextRasterisedAtTheOutputScaleStaysInItsBox)
{
    auto renderer = engine::Renderer::createHeadless(200, 100);
    ASSERT_NE(renderer, nullptr);
    // 100 output pixels for 200 design units is the 0.5 scale, so the label at (40, 40) starts 20
    // pixels from the left and from the bottom.
    renderer->setDesignHeight(200.0f);
    engine::Scene* scene = engine::Scene::create();
    engine::RefPtr<engine::Scene> holdScene(scene);
    Label* label = Label::createWithTTF("HHHH", SANS, 60.0f, Size(), TextHAlignment::LEFT);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(255, 0, 0, 255));
    // With the anchor at the bottom left corner, the position is the corner of the box and the
    // expected rectangle follows from it directly.
    label->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    label->setPosition(40.0f, 40.0f);
    scene->addChild(label);
    renderer->drawFrame(scene);
    const Size size = label->getContentSize();
    // The box in output pixels: x from 20, y (from the top) from 100 - 20 - height / 2.
    const int left = 20;
    // A content width of 160 units, for example, would end at 20 + 80 = pixel 100. The cast drops
    // fractions, which is why the test below allows one pixel around the box.
    const int right = 20 + static_cast<int>(size.width / 2);
    const int top = 100 - 20 - static_cast<int>(size.height / 2);
    const int bottom = 100 - 20;
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const Color4B pixel = renderer->readPixel(x, y);
            // Skips the background and the faint half of the antialiased edges, leaving the solid
            // strokes.
            if (pixel.r < 128)
                continue;
            if (x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1)
                ++inside;
            else
                ++outside;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
    // The leftmost and rightmost strokes reach near the box's sides.
    int minX = 200;
    int maxX = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < 200; ++x)
            if (renderer->readPixel(x, y).r >= 128)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    EXPECT_LE(minX - left, 4);
    EXPECT_LE(right - maxX, 4);
}

// At small sizes an underscore lies below the line's cell; it must still be drawn whole.
TEST_F(LabelTest, GlyphsReachingPastTheirLineAreNotCut)
{
    auto renderer = engine::Renderer::createHeadless(40, 40);
    ASSERT_NE(renderer, nullptr);
    // One pixel per unit again, so the label draws with the size 7 font fetched below and the two
    // pixel counts can be compared exactly.
    renderer->setDesignHeight(40.0f);
    engine::Scene* scene = engine::Scene::create();
    engine::RefPtr<engine::Scene> holdScene(scene);
    Label* label = Label::createWithTTF("_", SANS, 7.0f);
    ASSERT_NE(label, nullptr);
    label->setPosition(20.0f, 20.0f);
    scene->addChild(label);
    renderer->drawFrame(scene);
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            drawn += renderer->readPixel(x, y).r > 0 ? 1 : 0;

    SDL_Surface* glyph = engine::FontTTF::get(SANS, 7.0f, 0)->getGlyph(U'_', Color4B(255, 255, 255, 255), Color4B());
    ASSERT_NE(glyph, nullptr);
    int inGlyph = 0;
    // Alpha is the top byte of a pixel. The pitch is in bytes and may include padding, so rows
    // start at y * pitch / 4: with a pitch of 16, row 2 starts at pixel 8.
    for (int y = 0; y < glyph->h; ++y)
        for (int x = 0; x < glyph->w; ++x)
            inGlyph += (static_cast<const uint32_t*>(glyph->pixels)[y * glyph->pitch / 4 + x] >> 24) > 0 ? 1 : 0;
    EXPECT_GT(inGlyph, 0);
    EXPECT_EQ(drawn, inGlyph);
}

TEST_F(LabelTest, LettersAreSpritesThatFollowTheText)
{
    Label* label = keep(Label::createWithTTF("Hi there", SANS, 30.0f));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringLength(), 8);
    // A space has a sprite, unlike a line break, so index 2 is valid here. Asking for letters also
    // puts the label in letter mode.
    engine::Sprite* space = label->getLetter(2);
    ASSERT_NE(space, nullptr);
    EXPECT_TRUE(label->isInLetterMode());
    EXPECT_EQ(label->getLetter(8), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    engine::Sprite* h = label->getLetter(0);
    h->setScale(2.0f);
    h->setRotation(30.0f);
    h->setOpacity(100);
    EXPECT_EQ(h->getParent(), label);
    EXPECT_EQ(h->getDisplayedOpacity(), 100);
    label->setOpacity(128);
    // Opacities multiply as fractions of 255: 100 * 128 / 255 = 50.2, which becomes 50. The
    // letter's own value of 100 is kept apart from the displayed one.
    EXPECT_EQ(h->getDisplayedOpacity(), 50) << "the label's opacity reaches its letters";

    label->setString("Hey");
    EXPECT_EQ(label->getStringLength(), 3);
    ASSERT_NE(label->getLetter(2), nullptr);
    EXPECT_EQ(label->getLetter(3), nullptr);
    // One child per letter: the sprites left over from the eight-character text must be gone, not
    // merely hidden.
    EXPECT_EQ(label->getChildrenCount(), 3u);
}

// A window dragged through many heights rasterises the text at a new pixel size at every height.
// The cache keeps the fonts labels hold and only a few others; forgetting a font never pulls it
// from under a label.
TEST_F(LabelTest, FontCacheKeepsTheFontsInUseAndOnlyAFewOthers)
{
    auto renderer = engine::Renderer::createHeadless(100, 100);
    ASSERT_NE(renderer, nullptr);
    engine::RefPtr<engine::Scene> scene(engine::Scene::create());
    Label* label = Label::createWithTTF("8", SANS, 60.0f);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setPosition(50.0f, 50.0f);
    scene->addChild(label);
    // Kept for the whole test as a font in use that no label draws with, to show that eviction
    // passes over it.
    const auto held = engine::FontTTF::get(SANS, 33.0f, 0);
    auto redPixels = [&] {
        int red = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                red += renderer->readPixel(x, y).r > 200 ? 1 : 0;
        return red;
    };
    // Gives 71 heights, from 60 to 200 in steps of 2. The raster size is 60 * 100 / height,
    // falling from 100 pixels to 30, so each frame asks for another font.
    for (int height = 60; height <= 200; height += 2)
    {
        renderer->setDesignHeight(static_cast<float>(height));
        renderer->drawFrame(scene.get());
    }
    EXPECT_GT(label->getTextureRenderCount(), 60) << "a new raster size at every height";
    EXPECT_LE(engine::FontTTF::getUnusedCachedFontCount(), engine::FontTTF::MAX_UNUSED_FONTS);
    // The 3 leaves room for fonts in use, which do not count towards the unused limit: the one
    // held above and those of the label.
    EXPECT_LE(engine::FontTTF::getCachedFontCount(), engine::FontTTF::MAX_UNUSED_FONTS + 3);
    EXPECT_EQ(engine::FontTTF::get(SANS, 33.0f, 0), held) << "a font in use stays the shared one";
    EXPECT_GT(redPixels(), 20);

    engine::FontTTF::clearCache();
    // The count drops to zero although held and the label still own fonts. Clearing makes the
    // cache forget them, and the owners keep them alive.
    EXPECT_EQ(engine::FontTTF::getCachedFontCount(), 0u);
    // A height not drawn before forces a new raster size, so the label has to get another font
    // from the emptied cache.
    renderer->setDesignHeight(90.0f);
    renderer->drawFrame(scene.get()); // the label's own fonts are still valid
    EXPECT_GT(redPixels(), 20);
    label->setString("88");
    renderer->drawFrame(scene.get());
    EXPECT_GT(redPixels(), 40);
}

TEST_F(LabelTest, FontSizesOutOfBoundsAreRefusedWithOneLogLine)
{
    // The limits themselves are accepted, for size and for outline; refusal starts just above
    // them.
    EXPECT_NE(engine::FontTTF::get(SANS, static_cast<float>(engine::FontTTF::MAX_PIXEL_SIZE), 0), nullptr);
    EXPECT_NE(engine::FontTTF::get(SANS, 12.0f, engine::FontTTF::MAX_OUTLINE), nullptr);
    // NaN needs its own case because comparisons with it are false, so a plain "size > limit" test
    // would let it through. Infinity would pass a test that looks for NaN alone.
    for (const float size :
         {1025.0f, 40000.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        const unsigned before = engine::getLoggedProblemCount();
        EXPECT_EQ(Label::createWithTTF("x", SANS, size), nullptr) << size;
        EXPECT_EQ(engine::getLoggedProblemCount() - before, 1u) << size;
    }
    EXPECT_EQ(engine::FontTTF::get(SANS, 12.0f, engine::FontTTF::MAX_OUTLINE + 1), nullptr);
}

// Parts and positions near the int limits (a damaged font's glyph at x = 2^31 - 1) are clipped
// without overflow: nothing outside either surface is read or written.
TEST_F(LabelTest, BlendingClipsPartsAndPositionsNearTheIntLimits)
{
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(src != nullptr && dst != nullptr);
    // Opaque white blended over a cleared target leaves non-zero pixels, so a painted pixel can be
    // told by its value alone.
    SDL_FillRect(src, nullptr, 0xffffffffu);
    constexpr int MAX = std::numeric_limits<int>::max();
    constexpr int MIN = std::numeric_limits<int>::min();
    const struct
    {
        // The part of the source to copy; x and y are where its corner lands in the target. The
        // part { -2, -2, 4, 4 } at (0, 0) overlaps the source in 2 x 2 pixels, giving 4. An
        // unbounded part at (-2, -2) loses its first two rows and columns, also giving 4. In {
        // MAX, 0, 10, 12 } the sum x + w does not fit an int, so clipping must not compute it in
        // that type.
        SDL_Rect part;
        int x, y;
        int painted;
    } cases[] = {
        {{0, 0, 4, 4}, 2, 2, 16},      {{-2, -2, 4, 4}, 0, 0, 4},           {{0, 0, 4, 4}, 6, 6, 4},
        {{MAX, 0, 10, 12}, 0, 0, 0},   {{MIN, 0, 10, 12}, 0, 0, 0},         {{0, 0, MAX, MAX}, MIN, MIN, 0},
        {{0, 0, MAX, MAX}, -2, -2, 4}, {{MIN, MIN, MAX, MAX}, MAX, MAX, 0}, {{0, 0, 4, 4}, MAX, 0, 0},
        {{0, 0, 4, 4}, MIN, 0, 0},     {{2, 2, MAX, MAX}, 0, 0, 4},
    };
    for (const auto& c : cases)
    {
        // The target is cleared for each case, or pixels from the previous one would be counted
        // again.
        SDL_FillRect(dst, nullptr, 0);
        engine::blendSurfaceOver(src, &c.part, dst, c.x, c.y);
        int painted = 0;
        // Treats the target as one run of 8 * 8 pixels, which needs rows without padding: 8 pixels
        // of 4 bytes make a pitch of 32.
        for (int i = 0; i < 64; ++i)
            painted += static_cast<const uint32_t*>(dst->pixels)[i] != 0 ? 1 : 0;
        EXPECT_EQ(painted, c.painted) << c.part.x << "," << c.part.y << " " << c.part.w << "x" << c.part.h << " at "
                                      << c.x << "," << c.y;
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

} // namespace
