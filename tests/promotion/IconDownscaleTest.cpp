#include "promotion/IconDownscale.h"

#include "engine/render/Image.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using SDKOrv::fitImageWithin;

// A width × height ARGB picture whose left column is `left` and the rest `rest`.
engine::RefPtr<engine::Image> picture(int width, int height, uint32_t left, uint32_t rest)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, rest);
    SDL_Rect column{0, 0, 1, height};
    SDL_FillRect(surface, &column, left);
    engine::RefPtr<engine::Image> image(new engine::Image());
    image->release();
    EXPECT_TRUE(image->initWithSurface(surface));
    return image;
}

uint32_t pixel(const engine::Image& image, int x, int y)
{
    const SDL_Surface* s = image.getSurface();
    return static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
}

TEST(IconDownscaleTest, ThePictureShrinksToTheBoundKeepingItsRatio)
{
    const struct
    {
        int width, height, bound;
        int fitWidth, fitHeight;
    } cases[] = {
        {4096, 4096, 512, 512, 512}, {2048, 1024, 512, 512, 256}, {1000, 3, 512, 512, 2},
        {5000, 1, 512, 512, 1},      {600, 599, 512, 512, 511},   {512, 100, 512, 512, 100},
        {40, 50, 512, 40, 50},       {3, 2, 1, 1, 1},
    };
    for (const auto& c : cases)
    {
        engine::RefPtr<engine::Image> image = picture(c.width, c.height, 0xff0000ffu, 0xff0000ffu);
        EXPECT_TRUE(fitImageWithin(*image, c.bound));
        EXPECT_EQ(image->getWidth(), c.fitWidth) << c.width << "x" << c.height;
        EXPECT_EQ(image->getHeight(), c.fitHeight) << c.width << "x" << c.height;
        EXPECT_EQ(pixel(*image, image->getWidth() - 1, image->getHeight() - 1), 0xff0000ffu) << "a flat colour stays";
    }
    engine::Image empty;
    EXPECT_FALSE(fitImageWithin(empty, 512));
}

// A transparent pixel's colour is no colour: averaged with an opaque red one it gives half-opaque
// red, not a dark mix of both.
TEST(IconDownscaleTest, EachPixelIsTheAlphaWeightedAverageOfThoseItCovers)
{
    engine::RefPtr<engine::Image> image = picture(4, 2, 0x0000ff00u, 0xffff0000u);
    ASSERT_TRUE(fitImageWithin(*image, 2));
    ASSERT_EQ(image->getWidth(), 2);
    ASSERT_EQ(image->getHeight(), 1);
    EXPECT_EQ(pixel(*image, 0, 0), 0x80ff0000u);
    EXPECT_EQ(pixel(*image, 1, 0), 0xffff0000u);
}

} // namespace
