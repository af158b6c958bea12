// The generated resources: every picture the screens ask for is in a sheet at the size their
// layouts are built around, the sheets are sound, and the fonts and sounds are there and usable.

#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

const std::string RES = TILVANE_RESOURCE_DIR;

struct Rect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The picture's place in its sheet and its untrimmed size. The rotated flag starts as true, so a
// frame that was never filled in fails the check for upright frames.
struct Frame
{
    // The sheet's name without extension, used to build the texture path and to pick out one
    // sheet's frames.
    std::string sheet;
    Rect rect;
    int sourceW = 0;
    int sourceH = 0;
    bool rotated = true;
};

// What a plist's metadata says about its texture. A missing format stays 0 and a missing file name
// stays empty, and the sheet test rejects both.
struct Sheet
{
    std::string name;
    int w = 0;
    int h = 0;
    int format = 0;
    std::string textureFileName;
};

// A file that cannot be opened gives an empty vector, so callers check the size before they index.
// Binary mode keeps the bytes unchanged on platforms that translate line ends.
std::vector<char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "{a,b}" or "{{a,b},{c,d}}" → the numbers in order.
std::vector<int> numbers(const char* text)
{
    std::vector<int> out;
    std::string digits;
    for (const char* p = text; p != nullptr && *p != '\0'; ++p)
    {
        // A number is stored only when a character that is not part of one follows it, so the
        // closing brace is what completes the last: "{54,130}" gives 54 and 130. Null or empty
        // text gives no numbers, which callers notice by the count.
        if ((*p >= '0' && *p <= '9') || *p == '-')
        {
            digits += *p;
        }
        else if (!digits.empty())
        {
            out.push_back(std::stoi(digits));
            digits.clear();
        }
    }
    return out;
}

// A plist dict holds keys and values as alternating siblings, so the value is the element right
// after the matching key. Only direct children are looked at, so keys of nested dicts do not
// match. The result is null when the key is absent or nothing follows it, and it points into the
// document, which must outlive it.
const tinyxml2::XMLElement* valueOf(const tinyxml2::XMLElement* dict, const std::string& key)
{
    for (const tinyxml2::XMLElement* e = dict->FirstChildElement("key"); e != nullptr;
         e = e->NextSiblingElement("key"))
    {
        if (e->GetText() != nullptr && key == e->GetText())
        {
            return e->NextSiblingElement();
        }
    }
    return nullptr;
}

// Reads one sheet's plist into frames (name → frame); false when the file is not a plist of the
// expected shape.
bool loadSheet(const std::string& name, Sheet& sheet, std::map<std::string, Frame>& frames,
               std::vector<std::string>& duplicates)
{
    // The document owns every element used below, so all that is kept is copied into strings and
    // integers before it goes out of scope.
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile((RES + "/iphone/" + name + ".plist").c_str()) != tinyxml2::XML_SUCCESS)
    {
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    // Each step passes a null on, so one check after the four lookups covers a missing plist,
    // dict, frames or metadata element.
    const tinyxml2::XMLElement* top = root != nullptr ? root->FirstChildElement("dict") : nullptr;
    const tinyxml2::XMLElement* frameDict = top != nullptr ? valueOf(top, "frames") : nullptr;
    const tinyxml2::XMLElement* meta = top != nullptr ? valueOf(top, "metadata") : nullptr;
    if (frameDict == nullptr || meta == nullptr)
    {
        return false;
    }
    sheet.name = name;
    const tinyxml2::XMLElement* format = valueOf(meta, "format");
    sheet.format = format != nullptr ? format->IntText() : 0;
    std::vector<int> size = numbers(valueOf(meta, "size") != nullptr ? valueOf(meta, "size")->GetText() : "");
    if (size.size() == 2)
    {
        sheet.w = size[0];
        sheet.h = size[1];
    }
    const tinyxml2::XMLElement* texture = valueOf(meta, "textureFileName");
    sheet.textureFileName = texture != nullptr && texture->GetText() != nullptr ? texture->GetText() : "";

    for (const tinyxml2::XMLElement* key = frameDict->FirstChildElement("key"); key != nullptr;
         key = key->NextSiblingElement("key"))
    {
        const tinyxml2::XMLElement* dict = key->NextSiblingElement("dict");
        if (dict == nullptr || key->GetText() == nullptr)
        {
            return false;
        }
        Frame frame;
        frame.sheet = name;
        std::vector<int> rect = numbers(valueOf(dict, "textureRect") ? valueOf(dict, "textureRect")->GetText() : "");
        std::vector<int> source =
            numbers(valueOf(dict, "spriteSourceSize") ? valueOf(dict, "spriteSourceSize")->GetText() : "");
        const tinyxml2::XMLElement* rotated = valueOf(dict, "textureRotated");
        // One malformed entry fails the whole sheet. Frames read before it stay in the map, which
        // is why the tests assert the loaded flag before they use the frames.
        if (rect.size() != 4 || source.size() != 2 || rotated == nullptr)
        {
            return false;
        }
        // The order in the text is origin, then size: "{{2,60},{54,54}}" becomes x 2, y 60, w 54,
        // h 54.
        frame.rect = {rect[0], rect[1], rect[2], rect[3]};
        frame.sourceW = source[0];
        frame.sourceH = source[1];
        // A plist boolean is an empty element called true or false, so the answer is the element's
        // name and not its text.
        frame.rotated = std::string(rotated->Name()) == "true";
        // The map is shared by all sheets and emplace keeps the first entry, so a name that comes
        // again, in the same sheet or another, is only recorded as a duplicate.
        if (!frames.emplace(key->GetText(), frame).second)
        {
            duplicates.push_back(key->GetText());
        }
    }
    return true;
}

// Width and height from a PNG's header, or {0, 0}.
std::pair<int, int> pngSize(const std::string& path)
{
    // A PNG starts with an 8-byte signature that has "PNG" at bytes 1 to 3. The header chunk's
    // length and type take the next 8 bytes, which puts the width at byte 16 and the height at 20,
    // so 24 bytes are enough.
    std::vector<char> bytes = readFile(path);
    if (bytes.size() < 24 || std::string(bytes.data() + 1, 3) != "PNG")
    {
        return {0, 0};
    }
    // PNG integers are big-endian: bytes 0, 0, 2, 128 make 2 * 256 + 128 = 640. The casts matter
    // because char may be signed, and 128 would then spread its sign over the higher bytes.
    auto be32 = [&](std::size_t at) {
        return static_cast<int>((static_cast<unsigned char>(bytes[at]) << 24) |
                                (static_cast<unsigned char>(bytes[at + 1]) << 16) |
                                (static_cast<unsigned char>(bytes[at + 2]) << 8) |
                                static_cast<unsigned char>(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

// Parses both plists once for the suite into static members, which the tests then only read.
class AssetsTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        for (const char* name : {"1000_0", "1000_1"})
        {
            Sheet sheet;
            // The call stands left of the && so that the second sheet is still read when the first
            // has failed.
            loaded_ = loadSheet(name, sheet, frames_, duplicates_) && loaded_;
            sheets_.push_back(sheet);
        }
    }

    static inline bool loaded_ = true;
    static inline std::vector<Sheet> sheets_;
    static inline std::map<std::string, Frame> frames_;
    static inline std::vector<std::string> duplicates_;
};

struct Expected
{
    const char* name;
    int w;
    int h;
};

// The pictures the screens load by name, at the sizes their layouts are designed around (one
// pixel per design unit). Tiles are a 56-unit cell less its 2-unit gap; the pause popup's four
// buttons are 160 (its rate button 320, drawn at half size); the main menu's row is 130.
constexpr Expected EXPECTED[] = {
    {"tile_1.png", 54, 54},          {"tile_2.png", 54, 54},           {"tile_3.png", 54, 54},
    {"tile_4.png", 54, 54},          {"tile_5.png", 54, 54},           {"tile_6.png", 54, 54},
    {"tile_7.png", 54, 54},          {"tile_8.png", 54, 54},           {"tile_9.png", 54, 54},
    {"tile_10.png", 54, 54},         {"tile_board.png", 54, 54},       {"1000+.png", 320, 40},
    {"cup_highscore.png", 110, 110}, {"ic_back_new.png", 100, 100},    {"btn_pause_0.png", 64, 64},
    {"btn_pause_1.png", 64, 64},     {"title.png", 400, 130},          {"btn_play_0.png", 260, 110},
    {"btn_play_1.png", 260, 110},    {"btn_light_main2_0.png", 130, 130}, {"btn_moon_main2_0.png", 130, 130},
    {"btn_leaderboard_0.png", 130, 130}, {"btn_leaderboard_1.png", 130, 130}, {"btn_rate_0.png", 130, 130},
    {"btn_rate_1.png", 130, 130},    {"btn_share_0.png", 130, 130},    {"btn_share_1.png", 130, 130},
    {"btn_sound_on.png", 160, 160},  {"btn_sound_off.png", 160, 160},  {"btn_sound_on_1.png", 160, 160},
    {"btn_sound_off_1.png", 160, 160}, {"bt_rate__new.png", 320, 320}, {"btn_lightmode_0.png", 160, 160},
    {"btn_lightmode_1.png", 160, 160}, {"btn_nightmode_0.png", 160, 160}, {"btn_nightmode_1.png", 160, 160},
    {"btn_playon_0.png", 160, 160},  {"btn_playon_1.png", 160, 160},   {"320x90_new.png", 320, 90},
    {"btn_boxscore_0.png", 360, 200}, {"btn_boxscore_1.png", 360, 200}, {"btn_backhome_0.png", 120, 120},
    {"btn_replay_0.png", 120, 120},  {"btn_replay_1.png", 120, 120},   {"box_quit.png", 570, 350},
    {"btn_YES.png", 180, 80},        {"btn_NO.png", 180, 80},          {"holder_crossP.png", 100, 120},
};

TEST_F(AssetsTest, EveryPictureIsInOneSheetAtItsLayoutSize)
{
    ASSERT_TRUE(loaded_) << "a sheet plist is missing or malformed under " << RES << "/iphone";
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(duplicates_.empty()) << "in two sheets: " << duplicates_.front();
    for (const Expected& e : EXPECTED)
    {
        SCOPED_TRACE(e.name);
        auto it = frames_.find(e.name);
        ASSERT_NE(it, frames_.end());
        const Frame& f = it->second;
        // Source size and rectangle must both equal the layout size, which rules out pictures
        // stored with their transparent borders trimmed off.
        EXPECT_EQ(f.sourceW, e.w);
        EXPECT_EQ(f.sourceH, e.h);
        EXPECT_EQ(f.rect.w, e.w);
        EXPECT_EQ(f.rect.h, e.h);
    }
}

TEST_F(AssetsTest, SheetsMatchTheirTexturesAndFramesDoNotOverlap)
{
    ASSERT_TRUE(loaded_);
    for (const Sheet& sheet : sheets_)
    {
        SCOPED_TRACE(sheet.name);
        EXPECT_EQ(sheet.format, 3);
        EXPECT_EQ(sheet.textureFileName, sheet.name + ".png");
        auto [w, h] = pngSize(RES + "/iphone/" + sheet.textureFileName);
        EXPECT_EQ(w, sheet.w);
        EXPECT_EQ(h, sheet.h);
        // Collects this sheet's frames as they are passed, so each frame is compared with the
        // earlier ones and every pair is tested once.
        std::vector<std::pair<std::string, Rect>> rects;
        for (const auto& [name, frame] : frames_)
        {
            if (frame.sheet != sheet.name)
            {
                continue;
            }
            EXPECT_FALSE(frame.rotated) << name;
            // The limits are the size read from the PNG itself, not the one the plist claims. A
            // frame may end exactly on the edge.
            EXPECT_TRUE(frame.rect.x >= 0 && frame.rect.y >= 0 && frame.rect.x + frame.rect.w <= w &&
                        frame.rect.y + frame.rect.h <= h)
                << name << " lies outside its texture";
            for (const auto& [other, r] : rects)
            {
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Touching is allowed: x 0 with width 54 is apart from x 54.
                bool apart = frame.rect.x + frame.rect.w <= r.x || r.x + r.w <= frame.rect.x ||
                             frame.rect.y + frame.rect.h <= r.y || r.y + r.h <= frame.rect.y;
                EXPECT_TRUE(apart) << name << " overlaps " << other;
            }
            rects.emplace_back(name, frame.rect);
        }
    }
}

// The engine reads the sheets as the game does at start: both load and every picture is found by
// name at its size.
TEST(AssetsEngine, TheEngineLoadsBothSheetsWithEveryPicture)
{
    // Declared first so that it is destroyed last, after the textures loaded through it have been
    // removed below.
    std::unique_ptr<engine::Renderer> renderer = engine::Renderer::createHeadless(64, 64);
    ASSERT_NE(renderer, nullptr);
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(cache.addSpriteFramesWithFile(RES + "/iphone/1000_0.plist"));
    EXPECT_TRUE(cache.addSpriteFramesWithFile(RES + "/iphone/1000_1.plist"));
    for (const Expected& e : EXPECTED)
    {
        engine::SpriteFrame* frame = cache.getSpriteFrameByName(e.name);
        ASSERT_NE(frame, nullptr) << e.name;
        EXPECT_EQ(frame->getOriginalSize().width, static_cast<float>(e.w)) << e.name;
        EXPECT_EQ(frame->getOriginalSize().height, static_cast<float>(e.h)) << e.name;
        EXPECT_FALSE(frame->isRotated()) << e.name;
    }
    // The pool and both caches are process-wide, so what was loaded here is released for the tests
    // that follow, and while the renderer still exists.
    engine::AutoreleasePool::getInstance().clear();
    cache.removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
}

// One frame's pixels, from its sheet decoded once per run; empty when the sheet cannot be read.
std::vector<SDL_Color> framePixels(const Frame& frame)
{
    struct Decoded
    {
        int w = 0;
        int h = 0;
        std::vector<SDL_Color> pixels;
    };
    // Keyed by sheet name. A sheet that cannot be decoded is stored too, with zero size, so it is
    // not tried again and its frames come back empty.
    static std::map<std::string, Decoded> sheets;
    auto it = sheets.find(frame.sheet);
    if (it == sheets.end())
    {
        Decoded decoded;
        if (SDL_Surface* loaded = IMG_Load((RES + "/iphone/" + frame.sheet + ".png").c_str()))
        {
            // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any byte order,
            // which the indexing by 4 * x relies on.
            if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0))
            {
                decoded.w = rgba->w;
                decoded.h = rgba->h;
                for (int y = 0; y < rgba->h; ++y)
                {
                    // Rows are found by pitch, because a surface may pad them beyond 4 * w bytes.
                    // The copy leaves the padding out, so later lookups can use y * w + x.
                    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
                    for (int x = 0; x < rgba->w; ++x)
                    {
                        decoded.pixels.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
                    }
                }
                SDL_FreeSurface(rgba);
            }
            SDL_FreeSurface(loaded);
        }
        it = sheets.emplace(frame.sheet, std::move(decoded)).first;
    }
    const Decoded& sheet = it->second;
    std::vector<SDL_Color> out;
    // Guards the indexing below, and also turns away every non-empty frame of a sheet that failed
    // to decode, whose width and height are 0.
    if (frame.rect.x + frame.rect.w > sheet.w || frame.rect.y + frame.rect.h > sheet.h)
    {
        return out;
    }
    for (int y = frame.rect.y; y < frame.rect.y + frame.rect.h; ++y)
    {
        for (int x = frame.rect.x; x < frame.rect.x + frame.rect.w; ++x)
        {
            out.push_back(sheet.pixels[static_cast<std::size_t>(y * sheet.w + x)]);
        }
    }
    return out;
}

// Relative luminance from 0 for black to 1 for white: each sRGB channel is made linear, then
// weighted, and the weights add up to 1. Mid grey 128 gives about 0.216, not 0.5. Alpha is ignored
// here, so callers have to deal with it.
double luminance(const SDL_Color& c)
{
    auto lin = [](std::uint8_t v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// Mean luminance of the opaque pixels, weighted by alpha.
double meanLuminance(const std::vector<SDL_Color>& pixels)
{
    double sum = 0.0;
    double weight = 0.0;
    for (const SDL_Color& c : pixels)
    {
        sum += luminance(c) * c.a;
        weight += c.a;
    }
    // No pixels, or only fully transparent ones, leave no weight to divide by and count as black.
    return weight > 0.0 ? sum / weight : 0.0;
}

// Colour-blind players tell the tiles apart by lightness (and their marks): the face colours,
// sampled away from the mark, must be well apart in CIE lightness.
TEST_F(AssetsTest, TileColoursDifferClearlyInLightness)
{
    ASSERT_TRUE(loaded_);
    std::vector<double> lightness;
    for (int i = 1; i <= 10; ++i)
    {
        const Frame& frame = frames_.at("tile_" + std::to_string(i) + ".png");
        std::vector<SDL_Color> pixels = framePixels(frame);
        // Makes the fixed index below valid; an unreadable sheet gives no pixels and stops the
        // test here.
        ASSERT_EQ(pixels.size(), 54u * 54u);
        // Row 14, column 8 of a tile 54 pixels wide, which is index 764.
        const SDL_Color& face = pixels[static_cast<std::size_t>(14 * 54 + 8)];
        EXPECT_EQ(face.a, 255) << "tile " << i;
        double y = luminance(face);
        // The CIE formula for L*, running to 100 for white; a luminance of 0.18 gives about 49.5.
        // This cube-root form holds above a luminance of roughly 0.009, below which the standard
        // uses a straight line.
        lightness.push_back(116.0 * std::cbrt(y) - 16.0);
    }
    // Once sorted, the closest two values are neighbours, so nine comparisons settle all 45 pairs.
    std::sort(lightness.begin(), lightness.end());
    for (std::size_t i = 1; i < lightness.size(); ++i)
    {
        EXPECT_GE(lightness[i] - lightness[i - 1], 4.5) << "two tiles differ by too little lightness";
    }
}

TEST_F(AssetsTest, PressedPicturesAreDarkerThanNormalOnes)
{
    ASSERT_TRUE(loaded_);
    const std::pair<const char*, const char*> pairs[] = {
        {"btn_pause_0.png", "btn_pause_1.png"},         {"btn_play_0.png", "btn_play_1.png"},
        {"btn_leaderboard_0.png", "btn_leaderboard_1.png"}, {"btn_rate_0.png", "btn_rate_1.png"},
        {"btn_share_0.png", "btn_share_1.png"},         {"btn_sound_on.png", "btn_sound_on_1.png"},
        {"btn_sound_off.png", "btn_sound_off_1.png"},   {"btn_lightmode_0.png", "btn_lightmode_1.png"},
        {"btn_nightmode_0.png", "btn_nightmode_1.png"}, {"btn_playon_0.png", "btn_playon_1.png"},
        {"btn_boxscore_0.png", "btn_boxscore_1.png"},   {"btn_replay_0.png", "btn_replay_1.png"},
    };
    // The pressed picture must be more than 15% darker: with a normal mean of 0.40 it has to stay
    // below 0.34. A normal picture that cannot be read has mean 0, and since no mean is negative
    // the strict comparison then fails.
    for (const auto& [normal, pressed] : pairs)
    {
        double a = meanLuminance(framePixels(frames_.at(normal)));
        double b = meanLuminance(framePixels(frames_.at(pressed)));
        EXPECT_LT(b, a * 0.85) << pressed << " does not look pressed";
    }
}

TEST(AssetsFiles, LoosePicturesAndFontsAreUsable)
{
    EXPECT_EQ(pngSize(RES + "/full-ads2.png"), std::make_pair(640, 1136));
    std::vector<char> jpeg = readFile(RES + "/banner-promote.jpg");
    ASSERT_GT(jpeg.size(), 2u);
    // FF D8 is the marker that opens every JPEG. Only this start is checked; the picture is not
    // decoded.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    for (const char* font : {"fonts/HelveticaNeue-Light.ttf", "fonts/arial.ttf"})
    {
        std::vector<char> bytes = readFile(RES + "/" + font);
        // Besides catching a stub file, this makes the 4-byte read below valid. The tag holds zero
        // bytes, so both strings there are built with an explicit length.
        ASSERT_GT(bytes.size(), 10000u) << font;
        // TrueType outlines start with the version 1.0 tag.
        EXPECT_EQ(std::string(bytes.data(), 4), std::string("\0\1\0\0", 4)) << font;
    }
}

// Playing time of an MP3 in seconds from its frame headers, not counting the encoder's
// information frame; -1 when the file holds no MPEG audio.
double mp3Seconds(const std::vector<char>& data)
{
    // Bitrates in kbit/s, indexed by the header's four-bit field, for MPEG-1 Layer III and for the
    // two lower-rate versions. The zeros at both ends are values without a usable rate, and they
    // end the walk below.
    static constexpr int BITRATES_V1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int BITRATES_V2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr int RATES_V1[] = {44100, 48000, 32000, 0};
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
    std::size_t pos = 0;
    if (data.size() > 10 && std::string(data.data(), 3) == "ID3")
    {
        // An ID3v2 tag gives its size in four bytes of seven bits each, without its own 10-byte
        // header: 0, 0, 2, 1 means 2 * 128 + 1 = 257, so audio starts at 267. A size beyond the
        // data skips the loop and yields -1.
        pos = 10 + ((byte(6) << 21) | (byte(7) << 14) | (byte(8) << 7) | byte(9));
    }
    double seconds = 0.0;
    int frames = 0;
    while (pos + 4 <= data.size())
    {
        // A frame starts with eleven set bits. Anything else, such as a tag after the audio, ends
        // the walk and keeps the time counted so far; there is no search for a later frame.
        if (byte(pos) != 0xFF || (byte(pos + 1) & 0xE0) != 0xE0)
        {
            break;
        }
        int version = (byte(pos + 1) >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        int layer = (byte(pos + 1) >> 1) & 3;   // 1: Layer III
        int bitrateIndex = byte(pos + 2) >> 4;
        int rateIndex = (byte(pos + 2) >> 2) & 3;
        int padding = (byte(pos + 2) >> 1) & 1;
        // Reserved versions and other layers are not handled. Rate index 3 has to stop here, as
        // its table entry is 0 and the length below divides by the rate.
        if (version == 1 || layer != 1 || rateIndex == 3)
        {
            break;
        }
        // The table holds MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them, so 44100
        // becomes 22050 or 11025.
        int rate = RATES_V1[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
        int kbps = version == 3 ? BITRATES_V1[bitrateIndex] : BITRATES_V2[bitrateIndex];
        int samples = version == 3 ? 1152 : 576;
        // Bytes in the frame, header included. For MPEG-1 at 128 kbit/s and 44100 Hz that is 144 *
        // 128000 / 44100 = 417 after integer division, or 418 with padding.
        int length = samples / 8 * kbps * 1000 / rate + padding;
        // Also ensures that the position moves forward by at least a header's length on each pass.
        if (kbps == 0 || length < 4)
        {
            break;
        }
        // The last frame may be cut short, so the copy is limited to the bytes left; such a frame
        // still counts with its full time.
        std::string body(data.data() + pos, std::min<std::size_t>(static_cast<std::size_t>(length), data.size() - pos));
        // Encoders may put a silent first frame marked "Xing" or "Info" before the music. It adds
        // no time but is counted as a frame, so a file with nothing else gives 0 rather than -1.
        bool info = frames == 0 && (body.find("Xing") != std::string::npos || body.find("Info") != std::string::npos);
        if (!info)
        {
            seconds += static_cast<double>(samples) / rate;
        }
        ++frames;
        pos += static_cast<std::size_t>(length);
    }
    return frames > 0 ? seconds : -1.0;
}

// The lower bound is inclusive and the upper exclusive. A missing file or one without MPEG audio
// measures -1 and fails the lower bound, which is positive for every sound listed.
TEST(AssetsFiles, SoundsAreMp3AndEffectsAreShort)
{
    struct Sound
    {
        const char* name;
        double minSeconds;
        double maxSeconds;
    };
    const Sound sounds[] = {
        {"bgm_title", 30.0, 60.0}, {"buttonclick", 0.02, 0.5}, {"gameover", 0.05, 0.5}, {"highscore", 0.05, 0.5},
        {"tile_place2", 0.02, 0.5}, {"tile_pop", 0.02, 0.5},   {"tile_wind", 0.05, 0.5},
    };
    for (const Sound& s : sounds)
    {
        std::string path = RES + "/sounds/" + s.name + ".mp3";
        double seconds = mp3Seconds(readFile(path));
        EXPECT_GE(seconds, s.minSeconds) << path;
        EXPECT_LT(seconds, s.maxSeconds) << path;
    }
}

} // namespace
