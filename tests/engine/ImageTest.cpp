#include "engine/render/Image.h"

#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using engine::Image;
using engine::RefPtr;

namespace
{

class ImageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        std::string pattern = (fs::temp_directory_path() / "tilvane-image-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        engine::TextureCache::getInstance().removeAllTextures();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    static Bytes readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path writeFile(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir / name;
    }
    // A width × height picture of one colour encoded as PNG or JPEG.
    Bytes encoded(int width, int height, bool jpeg) const
    {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(surface, nullptr, 0xff2080c0u);
        const std::string path = (dir / "encoded").string();
        const int saved = jpeg ? IMG_SaveJPG(surface, path.c_str(), 90) : IMG_SavePNG(surface, path.c_str());
        SDL_FreeSurface(surface);
        EXPECT_EQ(saved, 0) << IMG_GetError();
        return readFile(path);
    }
    // Whether the bytes decode from memory; `problems` gets the number of log lines written.
    static bool decodes(const Bytes& bytes, unsigned* problems = nullptr)
    {
        const unsigned before = engine::getLoggedProblemCount();
        RefPtr<Image> image(new Image());
        image->release();
        const bool ok = image->initWithImageData(bytes.data(), bytes.size());
        EXPECT_EQ(ok, !image->isEmpty());
        if (problems != nullptr)
            *problems = engine::getLoggedProblemCount() - before;
        return ok;
    }
    // Offset of the first JPEG frame header (SOF0) in `bytes`.
    static size_t frameHeaderAt(const Bytes& bytes)
    {
        for (size_t i = 2; i + 1 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0)
                return i;
        ADD_FAILURE() << "no SOF0";
        return 0;
    }

    fs::path dir;
};

// What fuzzing fed the decoders: an XPM that crashes its loader, GIF, BMP and XCF headers asking
// for gigabytes, a PCX past the size cap, and a JPEG whose restart marker right after its start
// hid a 60000 × 60000 frame. Refused from memory and by name, one log line each, nothing decoded.
TEST_F(ImageTest, DamagedAndForeignPicturesAreRefusedBeforeDecoding)
{
    const fs::path inputs = fs::path(TILVANE_SOURCE_DIR) / "tests/data/bad-input/pictures";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(inputs))
    {
        ++seen;
        const Bytes bytes = readFile(entry.path());
        ASSERT_FALSE(bytes.empty()) << entry.path();
        unsigned problems = 0;
        EXPECT_FALSE(decodes(bytes, &problems)) << entry.path();
        EXPECT_EQ(problems, 1u) << entry.path();

        // The same bytes put where a sheet's picture belongs (a replaced 1000_0.png).
        const fs::path asPng = writeFile("1000_0.png", bytes);
        engine::TextureCache::getInstance().removeAllTextures();
        const unsigned before = engine::getLoggedProblemCount();
        EXPECT_EQ(engine::TextureCache::getInstance().addImage(asPng.string()), nullptr) << entry.path();
        EXPECT_EQ(engine::Sprite::create(asPng.string()), nullptr) << entry.path();
        EXPECT_EQ(engine::getLoggedProblemCount() - before, 2u) << entry.path();
    }
    EXPECT_EQ(seen, 6);
}

// The decoder is chosen by the bytes, not by the name, and a restart marker where the marker walk
// must skip it does not hide the frame header.
TEST_F(ImageTest, PngAndJpegDecodeByTheirContentAndTheWalkSkipsStandaloneMarkers)
{
    const Bytes png = encoded(12, 7, false);
    const Bytes jpeg = encoded(16, 9, true);
    const struct
    {
        const char* name;
        const Bytes& bytes;
        int width;
    } named[] = {{"icon.jpg", png, 12}, {"icon.png", jpeg, 16}};
    for (const auto& n : named)
    {
        RefPtr<Image> image(new Image());
        image->release();
        ASSERT_TRUE(image->initWithImageFile(writeFile(n.name, n.bytes).string())) << n.name;
        EXPECT_EQ(image->getWidth(), n.width) << n.name;
    }

    Bytes restart = jpeg;
    restart.insert(restart.begin() + 2, {0xFF, 0xD0, 0xFF, 0xFF}); // RST0 and a fill byte after SOI
    EXPECT_TRUE(decodes(restart));
    Bytes hugeAfterRestart = restart;
    const size_t sof = frameHeaderAt(hugeAfterRestart);
    for (size_t k : {sof + 5, sof + 7}) // height, then width: 60000 each
    {
        hugeAfterRestart[k] = 0xEA;
        hugeAfterRestart[k + 1] = 0x60;
    }
    unsigned problems = 0;
    EXPECT_FALSE(decodes(hugeAfterRestart, &problems));
    EXPECT_EQ(problems, 1u);
}

TEST_F(ImageTest, BrokenHeadersAreRefusedWithOneLogLine)
{
    const Bytes png = encoded(4, 4, false);
    const Bytes jpeg = encoded(4, 4, true);
    const size_t sof = frameHeaderAt(jpeg);
    const size_t secondMarker = 4 + (size_t{jpeg[4]} << 8 | jpeg[5]); // after the first segment
    auto changed = [](Bytes bytes, size_t at, std::initializer_list<unsigned char> values) {
        std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    auto cut = [](const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); };
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"PNG cut inside its header", cut(png, 30)},
        {"PNG whose first chunk is not IHDR", changed(png, 12, {'I', 'D', 'A', 'T'})},
        {"PNG header of the wrong length", changed(png, 8, {0, 0, 0, 14})},
        {"PNG of width 0", changed(png, 16, {0, 0, 0, 0})},
        {"PNG of 2^32 - 1 rows", changed(png, 20, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"PNG of 16-bit palette", changed(png, 24, {16, 3})},
        {"PNG with an unknown interlace", changed(png, 28, {2})},
        {"JPEG cut before its frame header", cut(jpeg, sof)},
        {"JPEG cut inside its frame header", cut(jpeg, sof + 6)},
        {"JPEG of height 0", changed(jpeg, sof + 5, {0, 0})},
        {"JPEG with stray bytes between segments", changed(jpeg, secondMarker, {0x12})},
        {"JPEG with a segment length of 1", changed(jpeg, 4, {0, 1})},
        {"JPEG whose scan comes first", changed(jpeg, 2, {0xFF, 0xDA})},
        {"JPEG start marker alone", {0xFF, 0xD8, 0xFF}},
        {"a few bytes", {0x89, 'P'}},
    };
    for (const auto& c : cases)
    {
        unsigned problems = 0;
        EXPECT_FALSE(decodes(c.bytes, &problems)) << c.what;
        EXPECT_EQ(problems, 1u) << c.what;
    }
    EXPECT_TRUE(decodes(png) && decodes(jpeg)) << "the unchanged pictures decode";
}

} // namespace
