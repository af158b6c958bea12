/*
 * Draws sprites into an off-screen texture and checks the result three ways: as a saved PNG, as
 * pixels read back from the texture, and as a picture shown in a frame. `beginFrame` comes first,
 * then `begin`, the sprite visits, `end` and last `endFrame`. Saving is deferred: `saveToFile`
 * takes the request, and a later `drawFrame` writes the file and runs the callback.
 */
#include "RenderTestSupport.h"

#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

#include <SDL_image.h>

using namespace engine;
using namespace rendertest;

namespace
{

Color4B pixelOf(SDL_Surface* surface, int x, int y)
{
    // The loaded picture may have another pixel layout, so it is copied to 32-bit ARGB before the
    // shifts below split a value into channels. `pitch` counts bytes per row, hence the division
    // by 4 to step in whole pixels.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    const uint32_t p = static_cast<const uint32_t*>(argb->pixels)[y * (argb->pitch / 4) + x];
    SDL_FreeSurface(argb);
    return Color4B(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                   static_cast<uint8_t>(p >> 24));
}

using RenderTextureTest = HeadlessRender;

TEST_F(RenderTextureTest, SavedAfterTheNextFrameWithItsAlpha)
{
    writeSolid(dir.file("halfred.png"), 8, 8, Color4B(255, 0, 0, 128));
    writeSolid(dir.file("blue.png"), 8, 8, BLUE);
    RefPtr<RenderTexture> target = RenderTexture::create(24, 8);
    ASSERT_TRUE(target);
    RefPtr<Sprite> halfRed = Sprite::create(dir.file("halfred.png"));
    RefPtr<Sprite> blue = Sprite::create(dir.file("blue.png"));
    ASSERT_TRUE(halfRed && blue);
    halfRed->setPosition(Vec2(4, 4));  // x 0..8
    blue->setPosition(Vec2(12, 4));    // x 8..16; 16..24 stays empty

    renderer->beginFrame();
    target->begin();
    halfRed->visit(*renderer, AffineTransform::identity());
    blue->visit(*renderer, AffineTransform::identity());
    target->end();
    renderer->endFrame();

    const std::string path = dir.file("icon.png");
    int calls = 0;
    std::string reported;
    ASSERT_TRUE(target->saveToFile(path, true, [&](RenderTexture* rt, const std::string& written) {
        ++calls;
        reported = written;
        EXPECT_EQ(rt, target.get());
    }));
    EXPECT_EQ(calls, 0) << "saved only after the next frame";
    EXPECT_FALSE(std::filesystem::exists(path));
    renderer->drawFrame(nullptr);
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(reported, path);
    // A second frame shows that the request was dropped after its first run.
    renderer->drawFrame(nullptr);
    EXPECT_EQ(calls, 1) << "once";

    SDL_Surface* saved = IMG_Load(path.c_str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->w, 24);
    EXPECT_EQ(saved->h, 8);
    // Pixel 3 lies in the red span 0..8, 11 in the blue span 8..16 and 20 in the empty rest.
    EXPECT_TRUE(near(pixelOf(saved, 3, 3), Color4B(255, 0, 0, 128), 3)) << "true colour, half alpha";
    EXPECT_TRUE(near(pixelOf(saved, 11, 3), BLUE));
    EXPECT_EQ(pixelOf(saved, 20, 3).a, 0) << "untouched pixels stay transparent";
    SDL_FreeSurface(saved);
    EXPECT_TRUE(near(target->getTexture()->getPixel(3, 3), Color4B(255, 0, 0, 128), 3));
}

TEST_F(RenderTextureTest, ItsSpriteShowsWhatWasDrawn)
{
    writeSolid(dir.file("green.png"), 8, 8, GREEN);
    RefPtr<RenderTexture> target = RenderTexture::create(8, 8);
    RefPtr<Sprite> green = Sprite::create(dir.file("green.png"));
    ASSERT_TRUE(target && green);
    green->setPosition(Vec2(4, 4));
    renderer->beginFrame();
    target->begin();
    green->visit(*renderer, AffineTransform::identity());
    target->end();
    target->setPosition(Vec2(30, 30));
    target->visit(*renderer, AffineTransform::identity());
    // The 8×8 picture starts at (30, 30) and covers 30..38. Were it centred there, it would cover
    // 26..34 and x = 28 would be green.
    EXPECT_TRUE(near(at(33, 33), GREEN));
    EXPECT_TRUE(near(at(28, 33), BLACK));
    renderer->endFrame();
}

TEST_F(RenderTextureTest, FailuresGiveNothing)
{
    const unsigned before = getLoggedProblemCount();
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
    EXPECT_EQ(getLoggedProblemCount() - before, 1u);

    RefPtr<RenderTexture> target = RenderTexture::create(4, 4);
    ASSERT_TRUE(target);
    // A start value no save reports, so a callback that never ran is told from one that did.
    std::string reported = "unset";
    target->saveToFile(dir.file("no/such/folder/x.png"), true,
                       [&](RenderTexture*, const std::string& written) { reported = written; });
    renderer->drawFrame(nullptr);
    EXPECT_EQ(reported, "") << "a failed save reports an empty path";

    // Comes last, since the steps above need the renderer. `target` is still alive here and is
    // released after the renderer is gone.
    renderer.reset();
    EXPECT_EQ(RenderTexture::create(4, 4), nullptr) << "no renderer";
}

} // namespace
