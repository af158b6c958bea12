/*
 * Checks the Util helpers that build and alter labels, sprites and buttons, along with the hex
 * colour parser and the cell size. The fixture extends the common one with real font files in the
 * temporary folder, named so that the choice of font kind by path is put to the test. Pictures can
 * come from a file or from a registered sheet frame; the tests give the sources different sizes,
 * so that the content size tells which one was used. Only the button test sends touches, and it
 * needs its button in the scene first.
 */
#include "ui/Util.h"

#include "UiTestSupport.h"

#include "core/ResolutionManager.h"
#include "engine/scene/Sprite.h"
#include "ui/ButtonOpacity.h"

#include <filesystem>

using engine::Label;
using engine::Vec2;
using engine::ui::TextureResType;

namespace
{

// One glyph 'A' on an 8 × 8 page; the font's own size is 20.
const char* FNT = "info face=\"T\" size=20\n"
                  "common lineHeight=20 base=16 scaleW=8 scaleH=8 pages=1\n"
                  "page id=0 file=\"page.png\"\n"
                  "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n";

class UtilTest : public uitest::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The font text names its page without a folder, so each of the two .fnt files gets its
        // own page.png beside it.
        picture("page.png", 8, 8);
        std::ofstream(file("Score.FNT")) << FNT;
        // A folder whose name ends in .ttf, so that the path of the font inside it contains both
        // extensions.
        std::filesystem::create_directories(dir / "fonts.ttf");
        picture("fonts.ttf/page.png", 8, 8);
        std::ofstream(file("fonts.ttf/score.fnt")) << FNT;
        const std::string ttf = std::string(TILVANE_RESOURCE_DIR) + "/fonts/arial.ttf";
        std::filesystem::copy_file(ttf, dir / "font.ttf");
        // Needs a case-sensitive file system: elsewhere this name is the file just copied, and
        // copy_file throws when the target exists.
        std::filesystem::copy_file(ttf, dir / "FONT.TTF");
    }
};

TEST_F(UtilTest, CreateLabelChoosesTheFontKindByPathIgnoringCase)
{
    const struct
    {
        std::string path;
        Label::LabelType kind;
    } cases[] = {
        {file("Score.FNT"), Label::LabelType::BMFONT},
        {file("font.ttf"), Label::LabelType::TTF},
        {file("FONT.TTF"), Label::LabelType::TTF},
        {"sans-serif", Label::LabelType::STRING_TEXTURE},
        {file("fonts.ttf/score.fnt"), Label::LabelType::BMFONT}, // ".fnt" is tested first
    };
    for (const auto& c : cases)
    {
        // Position and alignment must come out the same whichever of the three font kinds is
        // chosen, so the checks below run for every row.
        Label* label = Util::createLabel(Vec2(10.0f, 20.0f), c.path, "A", 30.0f, engine::TextHAlignment::RIGHT,
                                         engine::TextVAlignment::BOTTOM);
        ASSERT_NE(label, nullptr) << c.path;
        EXPECT_EQ(label->getLabelType(), c.kind) << c.path;
        EXPECT_EQ(label->getPosition().x, 10.0f);
        EXPECT_EQ(label->getPosition().y, 20.0f);
        EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::RIGHT);
        EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::BOTTOM);
    }
    EXPECT_EQ(Util::createLabel(Vec2(), file("missing.ttf"), "A", 30.0f), nullptr);
    EXPECT_EQ(Util::createLabel(Vec2(), file("missing.fnt"), "A", 30.0f), nullptr);

    // A bitmap font keeps its own size for size 0 and takes a positive one.
    const float ownSize = Label::createWithBMFont(file("Score.FNT"), "A")->getBMFontSize();
    // Compared with a label made directly from the same font, so the check does not depend on how
    // the engine reports the font's own size.
    EXPECT_EQ(Util::createLabel(Vec2(), file("Score.FNT"), "A", 0.0f)->getBMFontSize(), ownSize);
    EXPECT_EQ(Util::createLabel(Vec2(), file("Score.FNT"), "A", 40.0f)->getBMFontSize(), 40.0f);
}

TEST_F(UtilTest, ChangeLabelFontPathKeepsTheSize)
{
    // Each kind of label stores its path and size in different places, hence one block per kind:
    // TTF config, bitmap font, system font. The size set at creation must survive the change of
    // path.
    Label* ttf = Util::createLabel(Vec2(), file("font.ttf"), "A", 30.0f);
    Util::changeLabelFontPath(ttf, file("FONT.TTF"));
    EXPECT_EQ(ttf->getTTFConfig().fontFilePath, file("FONT.TTF"));
    EXPECT_EQ(ttf->getTTFConfig().fontSize, 30.0f);

    Label* bitmap = Util::createLabel(Vec2(), file("Score.FNT"), "A", 40.0f);
    Util::changeLabelFontPath(bitmap, file("fonts.ttf/score.fnt"));
    EXPECT_EQ(bitmap->getBMFontFilePath(), file("fonts.ttf/score.fnt"));
    EXPECT_EQ(bitmap->getBMFontSize(), 40.0f);

    Label* system = Util::createLabel(Vec2(), "sans-serif", "A", 24.0f);
    Util::changeLabelFontPath(system, "serif");
    EXPECT_EQ(system->getSystemFontName(), "serif");
    EXPECT_EQ(system->getSystemFontSize(), 24.0f);
}

TEST_F(UtilTest, PicturesAreLookedUpAmongSheetFramesFirst)
{
    const std::string red = picture("red.png", 10, 6, 0xffff0000u);
    const std::string blue = picture("blue.png", 4, 4, 0xff0000ffu);
    // No file called btn_play.png is written, so the name can only be found among the sheet
    // frames. It stands for the 4 × 4 blue picture, against 10 × 6 for the red file.
    addFrame(blue, "btn_play.png", 4.0f, 4.0f);

    EXPECT_EQ(Util::getTextureResType("btn_play.png"), TextureResType::PLIST);
    EXPECT_EQ(Util::getTextureResType(red), TextureResType::LOCAL);
    EXPECT_EQ(Util::getDefaultTextureResType(), TextureResType::LOCAL);

    engine::Sprite* fromFrame = Util::createSprite("btn_play.png", Vec2(5.0f, 6.0f));
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_EQ(fromFrame->getContentSize().width, 4.0f);
    EXPECT_EQ(fromFrame->getPosition().y, 6.0f);
    engine::Sprite* fromFile = Util::createSprite(red, Vec2());
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getContentSize().width, 10.0f);
    EXPECT_EQ(Util::createSprite("", Vec2()), nullptr);
    EXPECT_EQ(Util::createSprite(file("none.png"), Vec2()), nullptr);

    // The sprite goes from file to frame and back; its content size must follow the new picture
    // each time, 10 to 4 to 10.
    Util::changeTexture(fromFile, "btn_play.png");
    EXPECT_EQ(fromFile->getContentSize().width, 4.0f);
    Util::changeTexture(fromFile, red);
    EXPECT_EQ(fromFile->getContentSize().width, 10.0f);
}

// The direct children of a button that are sprites: its icons (the engine button keeps its own
// pictures under an unnamed holder node, which a lookup by an empty name would find first).
std::vector<engine::Sprite*> iconsOf(engine::Node* button)
{
    std::vector<engine::Sprite*> icons;
    for (engine::Node* child : button->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
            icons.push_back(sprite);
    return icons;
}

TEST_F(UtilTest, CreateButtonWithAndWithoutIcon)
{
    const std::string up = picture("up.png", 40, 20);
    const std::string icon = picture("icon.png", 8, 8);
    addFrame(up, "btn_frame.png", 40.0f, 20.0f);
    int clicks = 0;

    // The icon name is empty, so the button scale 0.5 holds and the icon scale 3 is ignored.
    ButtonOpacity* plain = Util::createButton(
        "btn_frame.png", "", "", Vec2(100.0f, 100.0f), 0.5f, [&clicks](engine::Ref*) { ++clicks; }, "", 3.0f);
    ASSERT_NE(plain, nullptr) << "a sheet frame as normal picture";
    EXPECT_EQ(plain->getScale(), 0.5f) << "the icon scale applies only with an icon";
    EXPECT_EQ(plain->getZoomScale(), 0.0f);
    EXPECT_TRUE(iconsOf(plain).empty()) << "no icon without an icon name";

    // With an icon the last argument replaces the button scale: the button ends up at 2, not 0.5.
    ButtonOpacity* withIcon = Util::createButton(
        up, "", "", Vec2(300.0f, 300.0f), 0.5f, [&clicks](engine::Ref*) { ++clicks; }, icon, 2.0f);
    ASSERT_NE(withIcon, nullptr);
    EXPECT_EQ(withIcon->getScale(), 2.0f);
    ASSERT_EQ(iconsOf(withIcon).size(), 1u);
    engine::Sprite* iconSprite = iconsOf(withIcon).front();
    EXPECT_EQ(iconSprite->getContentSize().width, 8.0f) << "the icon's own picture";
    // The centre of the 40 × 20 button in its own unscaled coordinates, 40 / 2 and 20 / 2; the
    // button's scale of 2 does not enter into it.
    EXPECT_EQ(iconSprite->getPosition().x, 20.0f);
    EXPECT_EQ(iconSprite->getPosition().y, 10.0f);
    // The helper returns the button it was given, even when there is nothing to add.
    EXPECT_EQ(Util::addSpriteToButton(withIcon, ""), withIcon);
    EXPECT_EQ(iconsOf(withIcon).size(), 1u) << "an empty icon name adds nothing";
    // Without a normal picture there is no button: the caller gets null and has to check for it.
    EXPECT_EQ(Util::createButton(file("none.png"), "", "", Vec2(), 1.0f, nullptr), nullptr);

    // What the cascading is for: the icon dims and tints with its button. (The engine button
    // cascades by itself too, so this holds while either of the two turns it on.)
    withIcon->setOpacity(100);
    withIcon->setColor(engine::Color3B{255, 0, 0});
    // The icon's own opacity and colour were never changed; the displayed values combine them with
    // the button's. Full opacity under 100 shows as 100, and white under pure red has no green
    // left.
    EXPECT_EQ(iconSprite->getDisplayedOpacity(), 100);
    EXPECT_EQ(iconSprite->getDisplayedColor().g, 0);

    // Only this button joins the scene. At scale 0.5 its box is 20 × 10 around (100, 100), so the
    // touch hits it, and the counter shared with the other button must read exactly 1.
    scene->addChild(plain);
    director()->injectTouchBegan(Vec2(100.0f, 100.0f));
    director()->injectTouchEnded(Vec2(100.0f, 100.0f));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UtilTest, ColorFromHexAndSquareCellSize)
{
    // Two hex digits per channel in the order red, green, blue, in either case: "ff8000" gives
    // 255, 128, 0. Empty or non-hex text gives black.
    const struct
    {
        const char* hex;
        int r, g, b;
    } cases[] = {{"ff8000", 255, 128, 0}, {"000000", 0, 0, 0}, {"FFFFFF", 255, 255, 255},
                 {"0a0B0c", 10, 11, 12},  {"", 0, 0, 0},       {"zz", 0, 0, 0}};
    for (const auto& c : cases)
    {
        const engine::Color3B color = Util::colorWithHexString(c.hex);
        EXPECT_EQ(color.r, c.r) << c.hex;
        EXPECT_EQ(color.g, c.g) << c.hex;
        EXPECT_EQ(color.b, c.b) << c.hex;
    }

    // getCellSize() takes no argument, so the resolutions are set first; the expected 46 then does
    // not depend on what an earlier test left in this singleton.
    ResolutionManager::getInstance()->setStandarResolution(engine::Size(640.0f, 1137.7778f),
                                                           engine::Size(524.3f, 1136.0f));
    const engine::Size cell = Util::getCellSize();
    EXPECT_EQ(cell.width, 46.0f);
    // The cell must be square although both resolutions are much taller than wide.
    EXPECT_EQ(cell.height, cell.width);
}

} // namespace
