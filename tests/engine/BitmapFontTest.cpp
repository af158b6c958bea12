/*
 * Checks how BitmapFont reads a text font file with its page pictures, and how Label lays out and
 * draws text from it. The tests write small font files beside a generated white page in a
 * temporary directory, load them by path, and either inspect the font or expect null with one
 * logged problem. The label tests compare sizes and letter positions worked out from advances,
 * offsets and kerning. Fonts are cached per path, so a test that rewrites a file must clear the
 * cache before loading it again.
 */
#include "engine/text/BitmapFont.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using engine::BitmapFont;
using engine::Label;
using engine::Size;

namespace
{

// Two glyphs on one 32 × 16 page: 'A' (10 × 12, drawn 1 right and 2 down, advance 12) and 'B'
// (8 × 12, advance 10), kerned by -2 when 'B' follows 'A'. The page name holds a space.
const char* FNT = "info face=\"Test Face\" size=-16 bold=0 italic=0 charset=\"\" unicode=1\n"
                  "common lineHeight=20 base=16 scaleW=32 scaleH=16 pages=1 packed=0\n"
                  "page id=0 file=\"test page.png\"\n"
                  "chars count=3\n"
                  "char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=12 page=0 chnl=15\n"
                  "char id=66 x=10 y=0 width=8 height=12 xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n"
                  "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\n"
                  "kernings count=1\n"
                  "kerning first=65 second=66 amount=-2\n";

class BitmapFontTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        engine::Director::getInstance()->reset();
        std::string pattern = (std::filesystem::temp_directory_path() / "tilvane-fnt-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        // The same 32 × 16 as the font's scaleW and scaleH, so both glyph rectangles lie inside
        // the picture.
        SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(page, nullptr);
        SDL_FillRect(page, nullptr, 0xffffffffu);
        // Saved under the name the font file gives, in the same directory, because page names are
        // resolved beside the font file.
        ASSERT_EQ(IMG_SavePNG(page, (dir_ / "test page.png").c_str()), 0);
        SDL_FreeSurface(page);
        fnt_ = write("test.fnt", FNT);
    }
    void TearDown() override
    {
        engine::Director::getInstance()->reset();
        // The font and texture caches are shared by the whole process, so they are emptied between
        // tests.
        BitmapFont::clearCache();
        engine::TextureCache::getInstance().removeAllTextures();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Replaces an existing file of that name. The temporary stream closes within its statement, so
    // the text is complete on disk when the path is returned.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path dir_;
    std::string fnt_;
};

TEST_F(BitmapFontTest, ParsesGlyphsKerningAndPages)
{
    const auto font = BitmapFont::get(fnt_);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->getFontSize(), 16.0f) << "the size is taken without its sign";
    EXPECT_EQ(font->getLineHeight(), 20);
    EXPECT_EQ(font->getBase(), 16);
    EXPECT_EQ(font->getGlyphCount(), 3u);
    ASSERT_EQ(font->getPageCount(), 1u);
    ASSERT_NE(font->getPage(0), nullptr);
    EXPECT_EQ(font->getPage(0)->getPixelsWide(), 32);
    // A page index past the end gives null, just as an unknown glyph does further down.
    EXPECT_EQ(font->getPage(1), nullptr);
    const BitmapFont::Glyph* b = font->getGlyph(U'B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect, engine::Rect(10.0f, 0.0f, 8.0f, 12.0f));
    EXPECT_EQ(b->xAdvance, 10);
    // Kerning belongs to an ordered pair: -2 for B after A, and 0 for the reverse, which the file
    // does not list.
    EXPECT_EQ(font->getKerning(U'A', U'B'), -2);
    EXPECT_EQ(font->getKerning(U'B', U'A'), 0);
    EXPECT_EQ(font->getGlyph(U'Z'), nullptr);
    EXPECT_EQ(BitmapFont::get(fnt_), font) << "shared per file";

    // The second argument moves the glyph rectangles on the page: B's origin (10, 0) becomes (11,
    // 2). It therefore needs a font of its own beside the shared one.
    const auto shifted = BitmapFont::get(fnt_, engine::Vec2(1.0f, 2.0f));
    ASSERT_NE(shifted, nullptr);
    EXPECT_EQ(shifted->getGlyph(U'B')->rect.origin, engine::Vec2(11.0f, 2.0f));
}

TEST_F(BitmapFontTest, BrokenFilesGiveNoFontAndOneLogLine)
{
    // One thing is wrong in each: no content, no common line, no glyph, a page picture that does
    // not exist, and no file at all.
    const std::string cases[] = {
        write("empty.fnt", ""),
        write("nocommon.fnt", "info size=16\nchar id=65 x=0 y=0 width=1 height=1 xadvance=1\n"),
        write("noglyph.fnt", "common lineHeight=20 base=16\n"),
        write("nopage.fnt", "common lineHeight=20\npage id=0 file=\"missing.png\"\nchar id=65 width=1 height=1\n"),
        (dir_ / "absent.fnt").string(),
    };
    for (const std::string& path : cases)
    {
        const unsigned before = engine::getLoggedProblemCount();
        EXPECT_EQ(BitmapFont::get(path), nullptr) << path;
        EXPECT_EQ(engine::getLoggedProblemCount() - before, 1u) << path;
    }
}

// Inputs that fuzzing found: glyphs at x = ±2^31, glyphs of 40000 × 40000, offsets and advances
// near the int limit, and fuzzed files mixing all of it. Each is refused whole before a label can
// draw a letter of it.
TEST_F(BitmapFontTest, DamagedFontFilesAreRefusedWithOneLogLine)
{
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(IMG_SavePNG(page, (dir_ / "page.png").c_str()), 0);
    SDL_FreeSurface(page);
    const std::filesystem::path inputs = std::filesystem::path(TILVANE_SOURCE_DIR) / "tests/data/bad-input/fonts";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(inputs))
    {
        // Copied beside page.png, since that is where a page name is looked up.
        const std::filesystem::path copy = dir_ / entry.path().filename();
        std::filesystem::copy_file(entry.path(), copy);
        ++seen;
        unsigned before = engine::getLoggedProblemCount();
        EXPECT_EQ(BitmapFont::get(copy.string()), nullptr) << copy;
        EXPECT_EQ(engine::getLoggedProblemCount() - before, 1u) << copy;
        // A refused font is not remembered silently: loading it again through a label logs again,
        // and the label adds no second line of its own.
        before = engine::getLoggedProblemCount();
        EXPECT_EQ(Label::createWithBMFont(copy.string(), "AB !#$%&'*+,-.0123456789"), nullptr) << copy;
        EXPECT_EQ(engine::getLoggedProblemCount() - before, 1u) << copy;
    }
    // Without this count an empty directory would pass with nothing checked. It has to change when
    // an input file is added or removed.
    EXPECT_EQ(seen, 7);
}

// Each bound on its edge: the last value inside is taken, the first one outside refuses the font.
TEST_F(BitmapFontTest, EveryNumberOfTheFileIsBounded)
{
    const std::string head = "common lineHeight=20 base=16\npage id=0 file=\"test page.png\"\n";
    // The page is 32 × 16, so x=22 with width 10 and y=4 with height 12 end exactly on its edges.
    // Offsets, advances and kerning may reach 4096 either way. 1114111 is the last Unicode code
    // point. An empty value, trailing letters or a number too large for an int refuse the font,
    // while a missing attribute is accepted. Kerning may name a character without a glyph, such as
    // 66 here.
    const struct
    {
        const char* lines;
        bool accepted;
    } cases[] = {
        {"char id=65 x=22 y=4 width=10 height=12 xadvance=4096\n", true}, // reaches the page's corner
        {"char id=65 x=23 y=0 width=10 height=12\n", false},              // one pixel past the right edge
        {"char id=65 x=0 y=5 width=10 height=12\n", false},               // one pixel past the bottom
        {"char id=65 x=2147483647 width=10 height=12\n", false},
        {"char id=65 x=-2147483648 width=10 height=12\n", false},
        {"char id=65 width=40000 height=40000\n", false},
        {"char id=65 xoffset=-4096 yoffset=4096 xadvance=-4096\n", true},
        {"char id=65 xoffset=4097\n", false},
        {"char id=65 xadvance=2147483647\n", false},
        {"char id=65 xadvance=99999999999999999999\n", false},
        {"char id=65 xadvance=12px\n", false},
        {"char id=65 x=\n", false},
        {"char id=1114111\n", true},
        {"char id=1114112\n", false},
        {"char id=65 page=1\n", false}, // a page the file does not name
        {"char id=65\nkerning first=65 second=66 amount=4096\n", true},
        {"char id=65\nkerning first=65 second=66 amount=-4097\n", false},
        {"char id=65\ninfo size=4097\n", false},
    };
    for (const auto& c : cases)
    {
        // The cases reuse one path, so without this a font accepted earlier could be returned in
        // place of the new text.
        BitmapFont::clearCache();
        const std::string path = write("edge.fnt", head + c.lines);
        const unsigned before = engine::getLoggedProblemCount();
        EXPECT_EQ(BitmapFont::get(path) != nullptr, c.accepted) << c.lines;
        // An accepted font must log nothing, so a bound that only warned would fail here too.
        EXPECT_EQ(engine::getLoggedProblemCount() - before, c.accepted ? 0u : 1u) << c.lines;
    }
    const std::string noLine = write("noline.fnt", "common base=16\npage id=0 file=\"test page.png\"\nchar id=65\n");
    EXPECT_EQ(BitmapFont::get(noLine), nullptr) << "a font needs a line height";
}

// A font inside its bounds may still make a text too large for one texture: it is not drawn, and
// says so once.
TEST_F(BitmapFontTest, TextTooLargeForItsTextureIsNotDrawn)
{
    // An advance of 4000 is within its own bound and one letter still fits a texture. Two letters
    // make 8000 and three make 12000, which do not.
    const std::string path = write("wide.fnt", "common lineHeight=16 base=12\npage id=0 file=\"test page.png\"\n"
                                               "char id=65 width=10 height=12 xadvance=4000\n");
    // The label has no parent, so this reference keeps it alive across the frames drawn below.
    engine::RefPtr<Label> label(Label::createWithBMFont(path, "A"));
    ASSERT_NE(label.get(), nullptr);
    auto renderer = engine::Renderer::createHeadless(64, 64);
    ASSERT_NE(renderer, nullptr);
    renderer->setDesignHeight(64.0f);
    // Runs one full frame. The text's texture is made during visit, so the render count is read
    // only after this has run.
    auto drawOnce = [&] {
        renderer->beginFrame();
        label->visit(*renderer, engine::AffineTransform::identity());
        renderer->endFrame();
    };
    drawOnce();
    EXPECT_EQ(label->getTextureRenderCount(), 1);

    label->setString("AA");
    unsigned before = engine::getLoggedProblemCount();
    drawOnce();
    label->setString("AAA");
    drawOnce();
    // Two oversized texts in a row share one log line, and the unchanged render count shows that
    // no texture was made for either.
    EXPECT_EQ(engine::getLoggedProblemCount() - before, 1u);
    EXPECT_EQ(label->getTextureRenderCount(), 1) << "no texture past the bound";

    label->setString("A");
    drawOnce();
    // Going back to a text that fits renders again, so a refused text does not disable the label.
    EXPECT_EQ(label->getTextureRenderCount(), 2);
}

TEST_F(BitmapFontTest, LabelLaysOutWithKerningAndScalesWithItsSize)
{
    Label* label = Label::createWithBMFont(fnt_, "AB");
    ASSERT_NE(label, nullptr);
    // A advances 12, kerning -2, B advances 10; one line of 20.
    EXPECT_EQ(label->getContentSize(), Size(20.0f, 20.0f));
    EXPECT_FLOAT_EQ(label->getBMFontSize(), 16.0f);
    engine::Sprite* b = label->getLetter(1);
    ASSERT_NE(b, nullptr);
    // Letters are positioned by their centres. B starts at 12 - 2 = 10, has no offset and is 8
    // wide, so its centre is at 14. Vertically, half of its 12 is taken from the line's top at 20.
    EXPECT_FLOAT_EQ(b->getPositionX(), 10.0f + 4.0f);
    EXPECT_FLOAT_EQ(b->getPositionY(), 20.0f - 6.0f);
    engine::Sprite* a = label->getLetter(0);
    // A's offsets move it 1 right and 2 down, so its centre is at x = 1 + 5 and y = 20 - (2 + 6).
    EXPECT_FLOAT_EQ(a->getPositionX(), 1.0f + 5.0f);
    EXPECT_FLOAT_EQ(a->getPositionY(), 20.0f - (2.0f + 6.0f));

    // 32 is twice the font's own 16, so sizes and positions double: B's centre goes from 14 to 28.
    label->setBMFontSize(32.0f);
    EXPECT_FLOAT_EQ(label->getBMFontSize(), 32.0f);
    EXPECT_EQ(label->getContentSize(), Size(40.0f, 40.0f));
    EXPECT_FLOAT_EQ(label->getLetter(1)->getPositionX(), 28.0f);
    label->setBMFontSize(0.0f);
    EXPECT_FLOAT_EQ(label->getBMFontSize(), 32.0f) << "a size of 0 is ignored";

    label->setString("A\nAB B");
    EXPECT_EQ(label->getStringNumLines(), 2);
    // The second line is the wider one: AB takes 20 with kerning, the space 6 and the last B 10,
    // so 36, doubled to 72. Two lines of 20, doubled, make 80.
    EXPECT_EQ(label->getContentSize(), Size(2.0f * (20.0f + 6.0f + 10.0f), 80.0f));
}

TEST_F(BitmapFontTest, ShrinkScalesABitmapTextIntoItsBox)
{
    Label* label = Label::createWithBMFont(fnt_, "ABABABAB");
    ASSERT_NE(label, nullptr);
    // At its own size the text is 4 * (12 - 2 + 10) = 80 wide, twice the box, so it has to shrink
    // to about half.
    label->setDimensions(40.0f, 20.0f);
    label->setOverflow(Label::Overflow::SHRINK);
    EXPECT_EQ(label->getContentSize(), Size(40.0f, 20.0f));
    EXPECT_LT(label->getRenderingFontSize(), 16.0f);
    const int last = label->getStringLength() - 1;
    engine::Sprite* letter = label->getLetter(last);
    // The right edge is the centre plus half the scaled width. The extra 0.5 allows for rounding
    // in the chosen size.
    EXPECT_LE(letter->getPositionX() + letter->getContentSize().width * letter->getScaleX() / 2, 40.5f);
}

} // namespace
