/*
 * Draws small generated pictures through the scene graph into a 64 × 64 headless renderer and
 * compares single pixels with worked-out colours. A test puts sprites or shapes under a common
 * root, draws the tree, and reads the still open frame with y counted from the bottom; before
 * drawing again it ends that frame. Later tests follow a picture's pixels between file, memory
 * copy and renderer upload, including what happens when the file or the renderer is gone. The
 * texture cache is shared by the whole process, so the fixture empties it after each test.
 */
#include "RenderTestSupport.h"

#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace engine;
using namespace rendertest;

namespace
{

// Adds three picture files and an empty root to the headless fixture. Both temporary folder and
// renderer come from the base, whose SetUp has to run first.
class RenderTest : public HeadlessRender
{
  protected:
    void SetUp() override
    {
        HeadlessRender::SetUp();
        writeSolid(dir.file("red8.png"), 8, 8, RED);
        writeSolid(dir.file("white8.png"), 8, 8, WHITE);
        // 8 wide, 4 high: left half red, right half blue.
        writePicture(dir.file("halves.png"), 8, 4, [](int x, int) { return x < 4 ? RED : BLUE; });
        root = Node::create();
    }
    Sprite* add(const std::string& file, Vec2 position)
    {
        Sprite* sprite = Sprite::create(dir.file(file));
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one; hence the separate null check.
        EXPECT_NE(sprite, nullptr);
        if (!sprite)
            return nullptr;
        sprite->setPosition(position);
        root->addChild(sprite);
        return sprite;
    }
    // Leaves the frame open, so that at() and saveScreenshot() see what was just drawn. The caller
    // ends the frame before drawing another.
    void draw()
    {
        renderer->beginFrame();
        root->visit(*renderer, AffineTransform::identity());
    }
    // Released with the fixture object, after TearDown has already emptied the caches and
    // destroyed the renderer.
    RefPtr<Node> root;
};

TEST_F(RenderTest, AnchorPositionAndScalePlaceThePicture)
{
    Sprite* centred = add("red8.png", Vec2(20, 20)); // anchor (0.5, 0.5): covers 16..24
    Sprite* corner = add("red8.png", Vec2(40, 8));
    corner->setAnchorPoint(Vec2(0, 0)); // covers 40..48 × 8..16
    Sprite* doubled = add("white8.png", Vec2(20, 48));
    doubled->setScale(2.0f); // covers 12..28 × 40..56
    ASSERT_EQ(centred->getContentSize(), Size(8, 8));
    draw();
    // The ranges are half open: 16..24 fills pixels 16 to 23. Probes sit on the edge pixels or
    // within two of them, so a picture shifted or scaled by a few pixels fails.
    EXPECT_TRUE(near(at(16, 16), RED));
    EXPECT_TRUE(near(at(23, 23), RED));
    EXPECT_TRUE(near(at(14, 20), BLACK));
    EXPECT_TRUE(near(at(25, 20), BLACK));
    EXPECT_TRUE(near(at(40, 8), RED));
    EXPECT_TRUE(near(at(47, 15), RED));
    EXPECT_TRUE(near(at(38, 8), BLACK));
    EXPECT_TRUE(near(at(13, 41), WHITE));
    EXPECT_TRUE(near(at(26, 54), WHITE));
    EXPECT_TRUE(near(at(10, 48), BLACK));
    EXPECT_TRUE(near(at(29, 48), BLACK));
}

TEST_F(RenderTest, ContentSizeStretchesThePicture)
{
    // A board cell: the picture drawn to a content size other than its own, anchor kept at the
    // centre of the new box. The 8 × 4 halves picture made 4 × 8 covers 18..22 × 16..24.
    Sprite* squeezed = add("halves.png", Vec2(20, 20));
    // Each half shrinks from four pixels to two: red covers columns 18 and 19, blue 20 and 21.
    squeezed->setContentSize(Size(4, 8));
    draw();
    EXPECT_TRUE(near(at(18, 17), RED));
    EXPECT_TRUE(near(at(21, 23), BLUE));
    EXPECT_TRUE(near(at(17, 20), BLACK)) << "left of the narrowed box";
    EXPECT_TRUE(near(at(22, 20), BLACK)) << "right of the narrowed box";
    EXPECT_TRUE(near(at(20, 15), BLACK)) << "below the heightened box";
    EXPECT_TRUE(near(at(19, 24), BLACK)) << "above the heightened box";
    EXPECT_TRUE(near(at(24, 17), BLACK)) << "where the picture at its own size would reach";
}

TEST_F(RenderTest, RotationBy90TurnsClockwise)
{
    // Turned clockwise, the red left half ends on top; the 8×4 picture stands 4 wide, 8 high.
    add("halves.png", Vec2(32, 32))->setRotation(90.0f);
    add("white8.png", Vec2(48, 48))->setRotation(45.0f); // a diamond, 11.3 across
    draw();
    EXPECT_TRUE(near(at(48, 48), WHITE));
    // Half the diagonal is 8 × √2 / 2, about 5.7. A point is inside when its horizontal and
    // vertical distances from (48, 48) add up to less: 0 + 4 is inside, 4 + 4 is not.
    EXPECT_TRUE(near(at(48, 52), WHITE)) << "inside the top tip";
    EXPECT_TRUE(near(at(52, 48), WHITE)) << "inside the right tip";
    EXPECT_TRUE(near(at(52, 52), BLACK)) << "where the unturned corner was";
    // The turned picture covers 30..34 × 28..36 with the colours meeting at y = 32. A
    // counterclockwise turn would swap red and blue here.
    EXPECT_TRUE(near(at(32, 34), RED));
    EXPECT_TRUE(near(at(31, 29), BLUE));
    EXPECT_TRUE(near(at(32, 37), BLACK));
    EXPECT_TRUE(near(at(28, 32), BLACK));
    EXPECT_TRUE(near(at(35, 32), BLACK));
}

TEST_F(RenderTest, OpacityColourAndGreyProgram)
{
    renderer->setClearColor(BLACK);
    add("white8.png", Vec2(8, 8))->setOpacity(100);
    add("red8.png", Vec2(24, 8))->setProgram(Program::Grey);
    Sprite* tinted = add("white8.png", Vec2(40, 8));
    // The tint multiplies the picture's colour, so a white picture shows the tint itself.
    tinted->setColor(Color3B{0, 128, 255});
    Sprite* greyTinted = add("red8.png", Vec2(56, 8));
    greyTinted->setProgram(Program::Grey);
    greyTinted->setOpacity(128);
    draw();
    EXPECT_TRUE(near(at(8, 8), Color4B(100, 100, 100, 255))) << "100 of 255 over black";
    EXPECT_TRUE(near(at(24, 8), Color4B(76, 76, 76, 255))) << "luminance of pure red";
    EXPECT_TRUE(near(at(40, 8), Color4B(0, 128, 255, 255)));
    // Both effects apply: red gives grey 76, and 76 × 128 / 255 is about 38 over black.
    EXPECT_TRUE(near(at(56, 8), Color4B(38, 38, 38, 255))) << "grey keeps opacity";
    renderer->endFrame();

    // Back to the standard program: the colours return.
    greyTinted->setProgram(Program::Standard);
    greyTinted->setOpacity(255);
    draw();
    EXPECT_TRUE(near(at(56, 8), RED));
}

TEST_F(RenderTest, OpacityAndColourCascadeFromParents)
{
    renderer->setClearColor(BLACK);
    RefPtr<Node> group = Node::create();
    root->addChild(group.get());
    group->setOpacity(128); // opacity cascades by default
    group->setCascadeColorEnabled(true);
    group->setColor(Color3B{255, 0, 0});
    Sprite* child = Sprite::create(dir.file("white8.png"));
    ASSERT_NE(child, nullptr);
    child->setPosition(Vec2(20, 20));
    child->setOpacity(255);
    group->addChild(child);
    draw();
    // The group's red times the child's white is red, and the group's 128 times the child's 255
    // leaves half opacity, so about 128 of red over black.
    EXPECT_TRUE(near(at(20, 20), Color4B(128, 0, 0, 255)));
    renderer->endFrame();

    // Only opacity is cut off; the colour still cascades, which is why the white child stays red
    // below.
    group->setCascadeOpacityEnabled(false);
    draw();
    EXPECT_TRUE(near(at(20, 20), RED)) << "no cascade: the child's own opacity";
}

TEST_F(RenderTest, HalfTransparentPicturesBlendWithTheirTrueColour)
{
    // A 50 % black shadow over white must give mid grey, not black or white.
    renderer->setClearColor(WHITE);
    writeSolid(dir.file("shadow.png"), 8, 8, Color4B(0, 0, 0, 128));
    add("shadow.png", Vec2(20, 20));
    Sprite* faded = add("shadow.png", Vec2(40, 20));
    faded->setOpacity(128); // texture alpha × node opacity
    draw();
    EXPECT_TRUE(near(at(20, 20), Color4B(127, 127, 127, 255)));
    // The alphas multiply: 128 × 128 / 255 is about 64, so white keeps 255 - 64 = 191. With the
    // picture's alpha alone it keeps 127.
    EXPECT_TRUE(near(at(40, 20), Color4B(191, 191, 191, 255)));
}

TEST_F(RenderTest, DrawNodeFillsRectanglesAlsoTurned)
{
    DrawNode* shapes = DrawNode::create();
    // The two points are opposite corners, not a corner and a size.
    shapes->drawSolidRect(Vec2(4, 4), Vec2(12, 20), WHITE); // 8 wide, 16 high
    shapes->drawSolidRect(Vec2(30, 4), Vec2(40, 14), Color4B(255, 0, 0, 128));
    root->addChild(shapes);
    DrawNode* turned = DrawNode::create();
    turned->drawSolidRect(Vec2(0, 0), Vec2(16, 4), GREEN);
    turned->setPosition(Vec2(50, 40));
    turned->setRotation(90.0f); // now 4 wide, 16 high, hanging down from (50, 40)
    root->addChild(turned);
    DrawNode* turnedHalf = DrawNode::create(); // drawn after opaque fills, must still blend
    turnedHalf->drawSolidRect(Vec2(0, 0), Vec2(8, 8), Color4B(255, 255, 255, 128));
    turnedHalf->setPosition(Vec2(20, 40));
    turnedHalf->setRotation(30.0f);
    root->addChild(turnedHalf);
    draw();
    EXPECT_TRUE(near(at(5, 19), WHITE));
    EXPECT_TRUE(near(at(13, 10), BLACK));
    EXPECT_TRUE(near(at(35, 9), Color4B(128, 0, 0, 255)));
    // The turn is about the node's own origin, so the bar covers 50..54 × 24..40. The next two
    // probes lie just above it and to its right.
    EXPECT_TRUE(near(at(51, 30), GREEN));
    EXPECT_TRUE(near(at(51, 42), BLACK));
    EXPECT_TRUE(near(at(56, 30), BLACK));
    // This point is below y = 40, where the unturned square would start, so only the turned one
    // reaches it. Turned back by 30 degrees, the offset (4, -2) is about (4.5, 0.3), inside the 8
    // × 8 square.
    EXPECT_TRUE(near(at(24, 38), Color4B(128, 128, 128, 255)));
}

TEST_F(RenderTest, MissingPicturesGiveNothingAndOneLogLine)
{
    // Whether a picture of width × height saved as PNG or JPEG decodes again from its bytes.
    auto decodesFromMemory = [&](int width, int height, bool jpeg) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        const std::string path = dir.file(jpeg ? "big.jpg" : "big.png");
        const int saved = jpeg ? IMG_SaveJPG(surface, path.c_str(), 90) : IMG_SavePNG(surface, path.c_str());
        SDL_FreeSurface(surface);
        // A failed save is reported on its own, so it can't pass for a picture that was refused
        // for its size.
        EXPECT_EQ(saved, 0) << IMG_GetError();
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        RefPtr<Image> image(new Image());
        // Drops the reference that came with new; the RefPtr holds its own and is now the sole
        // owner.
        image->release();
        return image->initWithImageData(bytes.data(), bytes.size());
    };
    // Shows first that saving and decoding work at the limit, one side at a time. The 4097 cases
    // below then fail because of that one extra pixel. The other side is 1, so the files stay
    // small.
    ASSERT_TRUE(decodesFromMemory(4096, 1, false) && decodesFromMemory(1, 4096, true)) << "the largest allowed";

    struct Case
    {
        const char* what;
        // Kept as a function so that it runs between the two readings of the problem counter, not
        // while the table is built.
        std::function<bool()> attempt; // true when the result is empty as it should be
    };
    const std::vector<Case> cases = {
        {"sprite from a missing file", [&] { return Sprite::create(dir.file("absent.png")) == nullptr; }},
        {"sprite from an unknown frame", [] { return Sprite::createWithSpriteFrameName("absent.png") == nullptr; }},
        {"texture of a missing file",
         [&] { return TextureCache::getInstance().addImage(dir.file("x.png")) == nullptr; }},
        {"picture from bytes that are no picture",
         [] {
             const unsigned char junk[] = "definitely not a png";
             RefPtr<Image> image(new Image());
             image->release();
             // A failed decode must also leave the image empty, with no half-filled pixels behind.
             return !image->initWithImageData(junk, sizeof junk) && image->isEmpty();
         }},
        {"reload of a missing file", [&] { return !TextureCache::getInstance().reloadTexture(dir.file("y.png")); }},
        // Downloaded bytes may declare any size: a few kilobytes must not become gigabytes of pixels.
        {"PNG bytes wider than 4096 pixels", [&] { return !decodesFromMemory(4097, 1, false); }},
        {"JPEG bytes taller than 4096 pixels", [&] { return !decodesFromMemory(1, 4097, true); }},
    };
    for (const Case& c : cases)
    {
        const unsigned before = getLoggedProblemCount();
        EXPECT_TRUE(c.attempt()) << c.what;
        // The counter runs on across cases, so only the difference counts. Exactly one is wanted:
        // none would hide the failure, two would report it twice. Problems are counted although
        // the fixture silences the log.
        EXPECT_EQ(getLoggedProblemCount() - before, 1u) << c.what;
    }

    // A sprite asked to show an unknown frame keeps what it shows.
    Sprite* sprite = add("red8.png", Vec2(20, 20));
    const unsigned before = getLoggedProblemCount();
    sprite->setSpriteFrame("absent.png");
    EXPECT_EQ(getLoggedProblemCount() - before, 1u);
    draw();
    EXPECT_TRUE(near(at(20, 20), RED));
}

TEST_F(RenderTest, ScreenshotsSaveTheFrameAsPng)
{
    add("red8.png", Vec2(20, 20));
    draw();
    const std::string now = dir.file("now.png");
    // Saves at once from the open frame, so it has to come before endFrame().
    ASSERT_TRUE(renderer->saveScreenshot(now));
    renderer->endFrame();

    const std::string next = dir.file("next.png");
    bool reported = false;
    // Only records the wish. The callback writes to a local by reference, which works because it
    // runs inside the drawFrame() call below.
    renderer->requestScreenshot(next, [&](bool ok, const std::string& path) { reported = ok && path == next; });
    EXPECT_FALSE(std::filesystem::exists(next));
    renderer->drawFrame(nullptr); // clear only: the request sees this frame, not the last one
    EXPECT_TRUE(reported);

    for (const auto& [path, redAt2020] : {std::pair{now, true}, std::pair{next, false}})
    {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr) << path;
        // The loader picks a format to suit the file. Converting to ARGB8888 makes each pixel one
        // 32-bit number with alpha in the top byte, as the expected values are written.
        SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        EXPECT_EQ(shot->w, SIZE);
        // Surface rows run from the top, so y = 20 from the bottom is row 64 - 1 - 20 = 43. The
        // pitch is in bytes and may include padding, so a row is pitch / 4 pixels and not the
        // width.
        const uint32_t p = static_cast<const uint32_t*>(shot->pixels)[(SIZE - 1 - 20) * (shot->pitch / 4) + 20];
        EXPECT_EQ(p, redAt2020 ? 0xffff0000u : 0xff000000u) << path;
        SDL_FreeSurface(shot);
    }
    // A folder that does not exist makes the save return false; it is not created.
    EXPECT_FALSE(renderer->saveScreenshot(dir.file("missing/folder/x.png")));
}

TEST_F(RenderTest, JpegFromMemoryAndReloadInPlace)
{
    // JPEG bytes decode like a file (the icon download path).
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 255));
    ASSERT_EQ(IMG_SaveJPG(surface, dir.file("blue.jpg").c_str(), 95), 0);
    SDL_FreeSurface(surface);
    std::ifstream in(dir.file("blue.jpg"), std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RefPtr<Image> image(new Image());
    image->release();
    ASSERT_TRUE(image->initWithImageData(bytes.data(), bytes.size()));
    // The second argument is just the cache key: the pixels come from the image, and nothing is
    // fetched.
    Texture* byUrl = TextureCache::getInstance().addImage(image.get(), "http://example.invalid/icon.jpg");
    ASSERT_NE(byUrl, nullptr);
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey("http://example.invalid/icon.jpg"), byUrl);
    // JPEG is lossy, so the tolerance is 6 instead of the usual 2.
    EXPECT_TRUE(near(byUrl->getPixel(8, 8), BLUE, 6));

    // Reloading a changed file updates the same texture object, so sprites showing it follow.
    const std::string path = dir.file("changing.png");
    writeSolid(path, 8, 8, RED);
    Texture* texture = TextureCache::getInstance().addImage(path);
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(Vec2(20, 20));
    root->addChild(sprite);
    draw();
    EXPECT_TRUE(near(at(20, 20), RED));
    renderer->endFrame();
    writeSolid(path, 8, 8, GREEN);
    ASSERT_TRUE(TextureCache::getInstance().reloadTexture(path));
    // The same pointer must come back: the sprite was made with this texture, and a new object
    // under the key would leave it showing the old picture.
    EXPECT_EQ(TextureCache::getInstance().getTextureForKey(path), texture);
    draw();
    EXPECT_TRUE(near(at(20, 20), GREEN));
}

TEST_F(RenderTest, FilePicturesFreeTheirCopyOnceUploadedAndGetThePixelsBackWhenNeeded)
{
    Texture* texture = TextureCache::getInstance().addImage(dir.file("halves.png"));
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->hasPixelsInMemory()) << "uploaded as it was loaded";
    // Both sprites share one texture, so the colour and grey programs each need their own pixels
    // from it. The colour one covers 36..44, with red left of 40.
    Sprite* colour = Sprite::createWithTexture(texture);
    colour->setPosition(Vec2(40, 20));
    root->addChild(colour);
    Sprite* grey = Sprite::createWithTexture(texture);
    grey->setProgram(Program::Grey);
    grey->setPosition(Vec2(20, 20)); // 16..24: red left of 20, blue right
    root->addChild(grey);
    auto expectColour = [&](const char* when) {
        EXPECT_TRUE(near(at(37, 20), RED)) << when;
        EXPECT_TRUE(near(at(42, 20), BLUE)) << when;
    };
    auto expectGrey = [&](const char* when) {
        // Grey weighs the channels by brightness: 0.299 × 255 is about 76 for red, 0.114 × 255
        // about 29 for blue.
        EXPECT_TRUE(near(at(17, 20), Color4B(76, 76, 76, 255))) << when << ": grey of red";
        EXPECT_TRUE(near(at(22, 20), Color4B(29, 29, 29, 255))) << when << ": grey of blue";
    };
    auto newRenderer = [&] {
        // The old renderer is destroyed before the new one is made, so the two never exist
        // together.
        renderer.reset(); // its uploads go with it
        renderer = Renderer::createHeadless(SIZE, SIZE);
        ASSERT_NE(renderer, nullptr);
        renderer->setDesignHeight(static_cast<float>(SIZE));
    };
    // The grey variant from the colour upload read back, in the middle of a frame whose earlier
    // drawing stays.
    draw();
    // The colour sprite was added first and is drawn first. It must still be right after the grey
    // variant was made in the same frame.
    expectColour("read back");
    expectGrey("read back");
    renderer->endFrame();
    EXPECT_FALSE(texture->hasPixelsInMemory());
    // A new renderer has no upload to read back: the file is read again, for grey and colour.
    newRenderer();
    // With the colour sprite hidden, the first frame of the new renderer asks for grey alone, so
    // grey can't lean on a colour upload made just before it.
    colour->setVisible(false);
    draw();
    expectGrey("new renderer");
    renderer->endFrame();
    colour->setVisible(true);
    draw();
    expectColour("new renderer");
    renderer->endFrame();
    EXPECT_FALSE(texture->hasPixelsInMemory());

    // Pixels read on the CPU are read again: the copy stays from then on.
    EXPECT_TRUE(near(texture->getPixel(1, 1), RED));
    // The two reads fall in the left and the right half, so they also show that the picture came
    // back whole and not as one colour.
    EXPECT_TRUE(near(texture->getPixel(6, 2), BLUE));
    newRenderer();
    draw();
    expectColour("after a read");
    expectGrey("after a read");
    renderer->endFrame();
    EXPECT_TRUE(texture->hasPixelsInMemory());

    // Pixels made in memory have no file to come back from.
    RefPtr<Image> image(new Image());
    image->release();
    SDL_Surface* blue = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(blue, nullptr);
    SDL_FillRect(blue, nullptr, SDL_MapRGBA(blue->format, 0, 0, 255, 255));
    ASSERT_TRUE(image->initWithSurface(blue));
    // This key names no file, so the cached texture has nowhere to load from again.
    Texture* fromMemory = TextureCache::getInstance().addImage(image.get(), "memory:blue");
    ASSERT_NE(fromMemory, nullptr);
    Sprite* memorySprite = Sprite::createWithTexture(fromMemory);
    memorySprite->setPosition(Vec2(50, 50));
    root->addChild(memorySprite);
    draw();
    EXPECT_TRUE(near(at(50, 50), BLUE));
    renderer->endFrame();
    // The copy stays even after the upload, since it is all a new renderer could be given.
    EXPECT_TRUE(fromMemory->hasPixelsInMemory());
}

TEST_F(RenderTest, FilePictureThatCannotBeReadAgainGivesTransparentPixelsNotWrongOnes)
{
    struct Case
    {
        const char* what;
        // Runs after the texture has been loaded and uploaded, so the file changes behind its
        // back.
        std::function<void(const std::string&)> change;
        unsigned logLines; // the image reports a missing file itself
    };
    const std::vector<Case> cases = {
        {"file removed", [](const std::string& path) { std::filesystem::remove(path); }, 1},
        // Frames cut from the old size would land in the wrong places of another picture.
        {"file now of another size", [](const std::string& path) { writeSolid(path, 4, 4, GREEN); }, 1},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own path; with a shared one the cache would return the texture of the
        // case before.
        const std::string path = dir.file(std::string("changing-") + c.what + ".png");
        writeSolid(path, 8, 8, RED);
        Texture* texture = TextureCache::getInstance().addImage(path);
        ASSERT_NE(texture, nullptr) << c.what;
        // The test means something only if the memory copy is gone: with a copy left, the changed
        // file would not matter.
        ASSERT_FALSE(texture->hasPixelsInMemory()) << c.what;
        c.change(path);
        // The grey variant comes from the upload: the file is not needed.
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setProgram(Program::Grey);
        sprite->setPosition(Vec2(20, 20));
        // Removes the sprite of the case before, which stood at the same place and could hide a
        // wrong result.
        root->removeAllChildren();
        root->addChild(sprite);
        unsigned before = getLoggedProblemCount();
        draw();
        EXPECT_TRUE(near(at(20, 20), Color4B(76, 76, 76, 255))) << c.what;
        renderer->endFrame();
        // No problem logged means that the file was not missed, although it is already gone or
        // different.
        EXPECT_EQ(getLoggedProblemCount() - before, 0u) << c.what;
        // A CPU read needs the file.
        before = getLoggedProblemCount();
        // Alpha 0 marks pixels that could not be had. For the resized file this also shows that
        // its green was not taken over.
        EXPECT_EQ(texture->getPixel(3, 3).a, 0) << c.what;
        EXPECT_EQ(getLoggedProblemCount() - before, c.logLines) << c.what;
        // The size is still the one first loaded, even where the file is now 4 × 4, so frames cut
        // from it keep their meaning.
        EXPECT_EQ(texture->getPixelsWide(), 8) << c.what;
    }
}

} // namespace
