/*
 * Loads sprite sheets described by property lists and checks the frames that come out: their
 * rectangles, offsets, rotation, aliases and drawn pixels. The fixture writes the same small
 * picture under two names, with one list in format 2 and one in format 3, so both formats can be
 * held to the same result. The later tests feed in damaged lists. A sheet that is unusable as a
 * whole is refused and leaves no frames, while a sheet with some bad frames loads the rest; either
 * way one problem is logged.
 */
#include "engine/render/SpriteFrameCache.h"

#include "RenderTestSupport.h"

using namespace engine;
using namespace rendertest;

namespace
{

// A 16 × 8 sheet: "flat.png" upright at (0,0) 8×4, left half red and right half blue; "turned.png"
// stored turned 90° clockwise at (8,0), 4 wide × 8 tall, so upright it is 8×4, left half green and
// right half white (its left edge became the region's top).
Color4B sheetPixel(int x, int y)
{
    // y counts from the top. The turned picture fills columns 8 to 11: (9, 1) is green and (9, 6)
    // is white. Turned back counter-clockwise, its top half becomes the left half. Columns 12 to
    // 15, and the area under the flat picture, are transparent.
    if (x < 8)
        return y < 4 ? (x < 4 ? RED : BLUE) : Color4B(0, 0, 0, 0);
    if (x < 12)
        return y < 4 ? GREEN : WHITE;
    return Color4B(0, 0, 0, 0);
}

// A rotated frame gives its size upright: "turned.png" says 8×4 but covers 4×8 pixels of the
// sheet, from (8, 0) to (12, 8). The offset of "flat.png" is uneven in x and y, so swapped axes or
// a lost sign would show.
const char* PLIST_FORMAT_2 = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>flat.png</key>
        <dict>
            <key>frame</key><string>{{0,0},{8,4}}</string>
            <key>offset</key><string>{1,-2}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{2,0},{8,4}}</string>
            <key>sourceSize</key><string>{10,8}</string>
        </dict>
        <key>turned.png</key>
        <dict>
            <key>frame</key><string>{{8,0},{8,4}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><true/>
            <key>sourceColorRect</key><string>{{0,0},{8,4}}</string>
            <key>sourceSize</key><string>{8,4}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>size</key><string>{16,8}</string>
        <key>textureFileName</key><string>pictures.png</string>
    </dict>
</dict>
</plist>
)";

// Format 3 has other key names for the same values and adds aliases. Its metadata names no
// picture, so the texture has to come from the list's own name: sheet3.plist goes with sheet3.png,
// which `SetUp` writes.
const char* PLIST_FORMAT_3 = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>turned.png</key>
        <dict>
            <key>aliases</key><array><string>turned_alias.png</string></array>
            <key>spriteOffset</key><string>{0,0}</string>
            <key>spriteSize</key><string>{8,4}</string>
            <key>spriteSourceSize</key><string>{8,4}</string>
            <key>textureRect</key><string>{{8,0},{8,4}}</string>
            <key>textureRotated</key><true/>
        </dict>
    </dict>
    <key>metadata</key>
    <dict><key>format</key><integer>3</integer></dict>
</dict>
</plist>
)";

class SpriteFrameCacheTest : public HeadlessRender
{
  protected:
    void SetUp() override
    {
        HeadlessRender::SetUp();
        writePicture(dir.file("pictures.png"), 16, 8, sheetPixel);
        writePicture(dir.file("sheet3.png"), 16, 8, sheetPixel);
        writeText(dir.file("sheet2.plist"), PLIST_FORMAT_2);
        writeText(dir.file("sheet3.plist"), PLIST_FORMAT_3);
    }
    // One shared instance, so frames from one sheet stay available while the next is loaded unless
    // a test removes them.
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
};

TEST_F(SpriteFrameCacheTest, Format2ReadsRectOffsetRotationAndSourceSize)
{
    ASSERT_TRUE(cache.addSpriteFramesWithFile(dir.file("sheet2.plist")));
    SpriteFrame* flat = cache.getSpriteFrameByName("flat.png");
    SpriteFrame* turned = cache.getSpriteFrameByName("turned.png");
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(flat->getRect(), Rect(0, 0, 8, 4));
    EXPECT_FALSE(flat->isRotated());
    EXPECT_EQ(flat->getOffset(), Vec2(1, -2));
    EXPECT_EQ(flat->getOriginalSize(), Size(10, 8));
    // Centred in 10×8 at (1, 2), then moved by the offset (1, -2).
    EXPECT_EQ(flat->getTrimmedRectInOriginal(), Rect(2, 0, 8, 4));
    EXPECT_TRUE(turned->isRotated());
    // Compares pointers: both frames must share the texture, not hold two loaded copies of the
    // picture.
    EXPECT_EQ(turned->getTexture(), flat->getTexture()) << "one sheet, one texture";
    EXPECT_EQ(cache.getSpriteFrameNamesOfFile(dir.file("sheet2.plist")),
              (std::vector<std::string>{"flat.png", "turned.png"}));
}

TEST_F(SpriteFrameCacheTest, RotatedFrameDrawsUpright)
{
    for (const char* plist : {"sheet2.plist", "sheet3.plist"})
    {
        SCOPED_TRACE(plist);
        // Both sheets define "turned.png". Without this, the second round could be answered with
        // the frame from the first.
        cache.removeSpriteFrames();
        ASSERT_TRUE(cache.addSpriteFramesWithFile(dir.file(plist)));
        SpriteFrame* turned = cache.getSpriteFrameByName("turned.png");
        ASSERT_NE(turned, nullptr);
        ASSERT_TRUE(turned->isRotated());
        renderer->beginFrame();
        // Upright 8×4 at scale 2 with its bottom-left corner at (10, 10): 16×8 pixels.
        const AffineTransform place{2, 0, 0, 2, 10, 10};
        // `place` maps (0, 0) to (10, 10) and (8, 4) to (26, 18), so the left half covers x 10..18
        // and the right half 18..26. If the rotation were ignored, the right half would be read
        // from the transparent columns 12 to 15, and the check at x = 22 would fail.
        renderer->drawTexture(turned->getTexture(), turned->getRect(), true, place, Rect(0, 0, 8, 4), WHITE);
        EXPECT_TRUE(near(at(13, 13), GREEN)) << "left half";
        EXPECT_TRUE(near(at(22, 13), WHITE)) << "right half";
        EXPECT_TRUE(near(at(13, 20), BLACK)) << "nothing above the 8-pixel-high picture";
        renderer->endFrame();
    }
    // The last round loaded sheet3.plist and nothing has removed it since, so its alias can be
    // looked up here.
    EXPECT_NE(cache.getSpriteFrameByName("turned_alias.png"), nullptr) << "format 3 alias";
}

TEST_F(SpriteFrameCacheTest, BrokenSheetsFailWithOneLogLineEach)
{
    writeText(dir.file("noframes.plist"), "<plist><dict><key>metadata</key><dict/></dict></plist>");
    writeText(dir.file("garbage.plist"), "this is not xml <<<");
    // Well formed and with a known format, but the picture it names does not exist, so this sheet
    // fails at a later step than the others.
    writeText(dir.file("nopicture.plist"),
              "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>2</integer>"
              "<key>textureFileName</key><string>absent.png</string></dict></dict></plist>");
    for (const char* name : {"absent.plist", "noframes.plist", "garbage.plist", "nopicture.plist"})
    {
        SCOPED_TRACE(name);
        // The counter keeps running across tests, so the difference is compared. Exactly 1 rules
        // out both a silent failure and the same problem logged twice.
        const unsigned before = getLoggedProblemCount();
        EXPECT_FALSE(cache.addSpriteFramesWithFile(dir.file(name)));
        EXPECT_EQ(getLoggedProblemCount() - before, 1u);
        // A refused sheet must not be remembered as loaded.
        EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded(dir.file(name)));
    }
    EXPECT_EQ(cache.getSpriteFrameByName("flat.png"), nullptr);
}

// A format of 10^124 (fuzzing found it: an undefined float-to-int conversion) refuses the sheet;
// frames with numbers out of range or outside the picture are skipped, the others load.
TEST_F(SpriteFrameCacheTest, SheetNumbersAreRangeChecked)
{
    const std::filesystem::path huge =
        std::filesystem::path(TILVANE_SOURCE_DIR) / "tests/data/bad-input/sheets/huge-format-integer.plist";
    std::filesystem::copy_file(huge, dir.file("huge-format-integer.plist"));
    unsigned before = getLoggedProblemCount();
    EXPECT_FALSE(cache.addSpriteFramesWithFile(dir.file("huge-format-integer.plist")));
    EXPECT_EQ(getLoggedProblemCount() - before, 1u);
    EXPECT_EQ(cache.getSpriteFrameByName("b.png"), nullptr);

    // Builds one format 2 entry. The source size stays 8×4 whatever the rectangle is, so the cases
    // differ just in rectangle and rotation.
    auto frame = [](const char* name, const char* rect, bool rotated = false) {
        return std::string("<key>") + name + "</key><dict><key>frame</key><string>" + rect +
               "</string><key>offset</key><string>{0,0}</string><key>rotated</key>" +
               (rotated ? "<true/>" : "<false/>") + "<key>sourceSize</key><string>{8,4}</string></dict>";
    };
    // The picture is 16×8. "edge.png" ends exactly at (16, 8) and fits. "turned.png" is rotated,
    // so it covers 4×8 and ends at x = 16, while "turnedout.png" starts one pixel further and ends
    // at 17. "outside.png" ends at (17, 9). 1e39 is beyond the largest float, about 3.4e38, and
    // "short.png" lacks a readable first number.
    const std::string frames = frame("good.png", "{{0,0},{8,4}}") + frame("edge.png", "{{8,4},{8,4}}") +
                               frame("turned.png", "{{12,0},{8,4}}", true) + frame("huge.png", "{{0,0},{1e39,4}}") +
                               frame("nan.png", "{{nan,0},{8,4}}") + frame("far.png", "{{0,0},{20000,4}}") +
                               frame("outside.png", "{{9,5},{8,4}}") + frame("turnedout.png", "{{13,0},{8,4}}", true) +
                               frame("short.png", "{{!,2},{12,6}}");
    writeText(dir.file("bounds.plist"), "<plist><dict><key>frames</key><dict>" + frames +
                                            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                                            "<key>textureFileName</key><string>pictures.png</string></dict>"
                                            "</dict></plist>");
    // Two whole numbers outside the known formats, a fraction, a number with a letter behind it,
    // and one too large for 64 bits.
    for (const char* format : {"-1", "4", "2.5", "2x", "99999999999999999999"})
    {
        const std::string name = dir.file(std::string("format") + format + ".plist");
        writeText(name, std::string("<plist><dict><key>frames</key><dict>") + frame("f.png", "{{0,0},{8,4}}") +
                            "</dict><key>metadata</key><dict><key>format</key><integer>" + format +
                            "</integer></dict></dict></plist>");
        before = getLoggedProblemCount();
        EXPECT_FALSE(cache.addSpriteFramesWithFile(name)) << format;
        EXPECT_EQ(getLoggedProblemCount() - before, 1u) << format;
    }

    before = getLoggedProblemCount();
    EXPECT_TRUE(cache.addSpriteFramesWithFile(dir.file("bounds.plist")));
    // Six of the nine frames are skipped, yet they share one log line, so a badly damaged sheet
    // cannot flood the log.
    EXPECT_EQ(getLoggedProblemCount() - before, 1u) << "one line for the skipped frames";
    for (const char* name : {"good.png", "edge.png", "turned.png"})
        EXPECT_NE(cache.getSpriteFrameByName(name), nullptr) << name;
    for (const char* name : {"huge.png", "nan.png", "far.png", "outside.png", "turnedout.png", "short.png"})
        EXPECT_EQ(cache.getSpriteFrameByName(name), nullptr) << name;
}

} // namespace
