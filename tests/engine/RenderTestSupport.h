#pragma once
// Small helpers for the render tests: a temporary folder, solid-colour pictures written as PNG,
// and a headless renderer whose design units are output pixels (design height = output height).

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace rendertest
{

struct TempDir
{
    std::filesystem::path path;
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tilvane-render-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const
    {
        return (path / name).string();
    }
};

// Writes a width × height PNG whose pixel (x, y) (from the top left) is colourAt(x, y).
inline void writePicture(const std::string& path, int width, int height,
                         const std::function<engine::Color4B(int, int)>& colourAt)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const engine::Color4B c = colourAt(x, y);
            static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
                (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

inline void writeSolid(const std::string& path, int width, int height, engine::Color4B colour)
{
    writePicture(path, width, height, [colour](int, int) { return colour; });
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Fixture: quiet log, a headless renderer of 64 × 64 pixels with one design unit per pixel, empty
// caches before and after.
class HeadlessRender : public ::testing::Test
{
  protected:
    static constexpr int SIZE = 64;
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        renderer = engine::Renderer::createHeadless(SIZE, SIZE);
        ASSERT_NE(renderer, nullptr);
        renderer->setDesignHeight(static_cast<float>(SIZE));
        renderer->setClearColor(engine::Color4B(0, 0, 0, 255));
    }
    void TearDown() override
    {
        engine::AutoreleasePool::getInstance().clear();
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
        renderer.reset();
    }
    // Pixel (x, y) of the frame, y counted from the BOTTOM like design units.
    engine::Color4B at(int x, int y)
    {
        return renderer->readPixel(x, SIZE - 1 - y);
    }
    TempDir dir;
    std::unique_ptr<engine::Renderer> renderer;
};

constexpr engine::Color4B RED{255, 0, 0, 255};
constexpr engine::Color4B GREEN{0, 255, 0, 255};
constexpr engine::Color4B BLUE{0, 0, 255, 255};
constexpr engine::Color4B WHITE{255, 255, 255, 255};
constexpr engine::Color4B BLACK{0, 0, 0, 255};

// Colours equal within `tolerance` per channel (blending rounds differently per path).
inline ::testing::AssertionResult near(engine::Color4B actual, engine::Color4B expected, int tolerance = 2)
{
    auto d = [](uint8_t a, uint8_t b) { return std::abs(int{a} - int{b}); };
    if (d(actual.r, expected.r) <= tolerance && d(actual.g, expected.g) <= tolerance &&
        d(actual.b, expected.b) <= tolerance && d(actual.a, expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int{actual.r} << "," << int{actual.g} << "," << int{actual.b}
                                         << "," << int{actual.a} << ") want (" << int{expected.r} << ","
                                         << int{expected.g} << "," << int{expected.b} << "," << int{expected.a}
                                         << ")";
}

} // namespace rendertest
