/*
 * Reads the text description of a bitmap font into glyphs, kernings and page textures, then
 * answers lookups on them. get() serves fonts from a shared cache and loads on a miss, while
 * parse() builds a font outside that cache; both rely on parseText(). One error string runs
 * through a whole parse: FieldReader fills it, the line loop stops on it, and the caller logs it.
 * A failed load is not cached, so the next get() tries again.
 */
#include "engine/text/BitmapFont.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <tuple>

namespace engine
{

namespace
{

constexpr const char* TAG = "FONT";

using FontKey = std::tuple<std::string, float, float>;

// The image offset is part of the key because it is baked into the glyph rectangles, so one file
// with two offsets needs two fonts. Callers share the cached object.
std::map<FontKey, std::shared_ptr<BitmapFont>>& sharedFonts()
{
    static std::map<FontKey, std::shared_ptr<BitmapFont>> fonts;
    return fonts;
}

// The key=value fields of one line; quoted values may hold spaces.
std::map<std::string, std::string> parseFields(const std::string& line, size_t from)
{
    std::map<std::string, std::string> fields;
    size_t i = from;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
            ++i;
        std::string key = line.substr(keyStart, i - keyStart);
        // A word without '=' is dropped, and scanning goes on after it.
        if (i >= line.size() || line[i] != '=')
            continue;
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"')
        {
            const size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line. i may then pass the end by one, which
            // the bounds checks in the loops allow for.
            const size_t end = close == std::string::npos ? line.size() : close;
            value = line.substr(i + 1, end - i - 1);
            i = end + 1;
        }
        else
        {
            const size_t valueStart = i;
            // Stopping at '\r' keeps Windows line endings out of the value; with one attached, a
            // number would fail the strict read.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        // A key given twice keeps its last value.
        if (!key.empty())
            fields[key] = value;
    }
    return fields;
}

constexpr int MAX_CODE_POINT = 0x10FFFF;

// The numbers of one line, read strictly: a field that is given must be a whole decimal number
// within its bounds (a number cut short, trailing letters or a value past the bounds fail). The
// first failure of the file is kept in `error`; later reads then give their fallback.
class FieldReader
{
  public:
    // Holds references only, so the fields and the error string must outlive the reader. One
    // reader is made per line, but all of them share the file's error.
    FieldReader(const std::map<std::string, std::string>& fields, int lineNumber, std::string& error)
        : fields_(fields), lineNumber_(lineNumber), error_(error)
    {
    }
    int number(const char* key, int low, int high, int fallback = 0)
    {
        auto found = fields_.find(key);
        // The fallback is not checked against the bounds, so callers can pass -1 to tell a missing
        // field from a valid one.
        if (found == fields_.end() || !error_.empty())
            return fallback;
        const std::string& text = found->second;
        int value = 0;
        // from_chars stops at the first character that does not fit, so "12px" leaves end short of
        // the text and is refused. It reports overflow as an error and takes no leading blank or
        // plus sign.
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (problem != std::errc() || end != text.data() + text.size() || value < low || value > high)
        {
            // At most 24 characters of the bad value are quoted, which keeps the log line short.
            error_ = "line " + std::to_string(lineNumber_) + ": " + key + "=" + text.substr(0, 24) +
                     " is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
            return fallback;
        }
        return value;
    }

  private:
    const std::map<std::string, std::string>& fields_;
    int lineNumber_;
    std::string& error_;
};

} // namespace

std::shared_ptr<BitmapFont> BitmapFont::get(const std::string& fntFile, const Vec2& imageOffset)
{
    const FontKey key(fntFile, imageOffset.x, imageOffset.y);
    auto& fonts = sharedFonts();
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second;

    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(fntFile);
    const std::string text = path.empty() ? std::string() : files.getStringFromFile(path);
    if (text.empty())
    {
        ENGINE_LOG_WARN(TAG, "cannot read bitmap font \"%s\"", fntFile.c_str());
        return nullptr;
    }
    const size_t slash = path.find_last_of('/');
    // The folder keeps its slash, so a page's file name can be appended directly: "fonts/a.fnt"
    // gives "fonts/".
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string error;
    std::shared_ptr<BitmapFont> font = parseText(text, folder, imageOffset, error);
    if (!font)
    {
        // An empty error means the cause was already logged further down.
        if (!error.empty())
            ENGINE_LOG_WARN(TAG, "bitmap font \"%s\" refused: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    // The cache keeps its own reference, so the font stays loaded until clearCache() even when
    // nobody uses it.
    return fonts.emplace(key, std::move(font)).first->second;
}

std::unique_ptr<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& folder,
                                              const Vec2& imageOffset)
{
    std::string error;
    std::unique_ptr<BitmapFont> font = parseText(text, folder, imageOffset, error);
    if (!font && !error.empty())
        ENGINE_LOG_WARN(TAG, "bitmap font refused: %s", error.c_str());
    return font;
}

std::unique_ptr<BitmapFont> BitmapFont::parseText(const std::string& text, const std::string& folder,
                                                  const Vec2& imageOffset, std::string& error)
{
    std::unique_ptr<BitmapFont> font(new BitmapFont());
    bool haveCommon = false;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (error.empty() && std::getline(lines, line))
    {
        ++lineNumber;
        const size_t keywordEnd = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, keywordEnd);
        // A line with a single word has no fields to read.
        if (keywordEnd == std::string::npos)
            continue;
        const auto fields = parseFields(line, keywordEnd);
        FieldReader read(fields, lineNumber, error);
        if (keyword == "info")
        {
            // The size may be negative in the file; -32 is stored as 32. Without a size it stays 0
            // and is replaced at the end.
            font->fontSize_ = static_cast<float>(std::abs(read.number("size", -MAX_METRIC, MAX_METRIC)));
        }
        else if (keyword == "common")
        {
            font->lineHeight_ = read.number("lineHeight", 1, MAX_METRIC, -1);
            font->base_ = read.number("base", 0, MAX_METRIC);
            // Catches a missing lineHeight, which arrives as the fallback -1; a value that is
            // present but out of bounds has already set the error.
            if (error.empty() && font->lineHeight_ < 1)
                error = "line " + std::to_string(lineNumber) + ": no lineHeight";
            haveCommon = true;
        }
        else if (keyword == "page")
        {
            const int id = read.number("id", 0, MAX_PAGES - 1, -1);
            auto file = fields.find("file");
            // A page line lacking its id or file is skipped. Glyphs that refer to that page then
            // fail the final check unless another line supplies it.
            if (!error.empty() || id < 0 || file == fields.end())
                continue;
            Texture* texture = TextureCache::getInstance().addImage(folder + file->second);
            if (texture == nullptr)
                return nullptr; // the texture cache has logged it
            // Pages may come in any order. If id 2 comes first, the list grows to three entries
            // with 0 and 1 empty, and getPage() returns null for those gaps.
            if (font->pages_.size() <= static_cast<size_t>(id))
                font->pages_.resize(static_cast<size_t>(id) + 1);
            font->pages_[static_cast<size_t>(id)] = texture;
        }
        else if (keyword == "char")
        {
            const int id = read.number("id", 0, MAX_CODE_POINT, -1);
            Glyph glyph;
            // Only the position is shifted: x=10 with an image offset of 100 gives 110, for a font
            // sheet that sits inside a larger picture. The shifted rectangle is what the page
            // check below tests.
            glyph.rect = Rect(static_cast<float>(read.number("x", 0, MAX_METRIC)) + imageOffset.x,
                              static_cast<float>(read.number("y", 0, MAX_METRIC)) + imageOffset.y,
                              static_cast<float>(read.number("width", 0, MAX_METRIC)),
                              static_cast<float>(read.number("height", 0, MAX_METRIC)));
            glyph.xOffset = read.number("xoffset", -MAX_METRIC, MAX_METRIC);
            glyph.yOffset = read.number("yoffset", -MAX_METRIC, MAX_METRIC);
            glyph.xAdvance = read.number("xadvance", -MAX_METRIC, MAX_METRIC);
            glyph.page = read.number("page", 0, MAX_PAGES - 1);
            // A char line without an id is ignored, and a repeated id replaces the earlier glyph.
            if (error.empty() && id >= 0)
                font->glyphs_[static_cast<char32_t>(id)] = glyph;
        }
        else if (keyword == "kerning")
        {
            const int first = read.number("first", 0, MAX_CODE_POINT, -1);
            const int second = read.number("second", 0, MAX_CODE_POINT, -1);
            const int amount = read.number("amount", -MAX_METRIC, MAX_METRIC);
            // The pair is ordered, so an amount for "AV" says nothing about "VA".
            if (error.empty() && first >= 0 && second >= 0)
                font->kernings_[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] = amount;
        }
    }
    if (!error.empty())
        return nullptr;
    if (!haveCommon || font->glyphs_.empty())
    {
        // Logged here with error left empty, so the callers do not log a second line.
        ENGINE_LOG_WARN(TAG, "not a bitmap font text file (no common line or no glyph)");
        return nullptr;
    }
    // Every glyph must lie on its own page, or drawing it would read outside the page's pixels.
    for (const auto& [code, glyph] : font->glyphs_)
    {
        const Texture* page = font->getPage(glyph.page);
        const Rect& r = glyph.rect;
        // A glyph without area, such as a space, has no pixels to read and skips the bounds test,
        // but its page must still exist. On a page 256 wide, x 246 with width 10 just fits, while
        // x 250 reaches 260 and refuses the whole font. The test waits until all lines are read
        // because a page line may follow its glyphs.
        const bool empty = r.size.width <= 0.0f || r.size.height <= 0.0f;
        if (page == nullptr || (!empty && (r.origin.x < 0.0f || r.origin.y < 0.0f ||
                                           r.origin.x + r.size.width > static_cast<float>(page->getPixelsWide()) ||
                                           r.origin.y + r.size.height > static_cast<float>(page->getPixelsHigh()))))
        {
            error = "glyph " + std::to_string(static_cast<uint32_t>(code)) + " lies outside its page picture";
            return nullptr;
        }
    }
    // lineHeight_ is at least 1 by this point, so the size ends up positive.
    if (font->fontSize_ <= 0.0f)
        font->fontSize_ = static_cast<float>(font->lineHeight_);
    return font;
}

void BitmapFont::clearCache()
{
    // Drops only the cache's references. Fonts still held elsewhere live on, and the next get()
    // reads the file again.
    sharedFonts().clear();
}

const BitmapFont::Glyph* BitmapFont::getGlyph(char32_t code) const
{
    auto found = glyphs_.find(code);
    // The pointer leads into the font's own table, so it is valid only while the font is kept
    // alive.
    return found == glyphs_.end() ? nullptr : &found->second;
}

int BitmapFont::getKerning(char32_t first, char32_t second) const
{
    auto found = kernings_.find({first, second});
    // A pair not listed needs no adjustment, so 0 can be added without a check.
    return found == kernings_.end() ? 0 : found->second;
}

Texture* BitmapFont::getPage(int page) const
{
    // The sign is tested before the cast, which would turn a negative page into a huge index.
    if (page < 0 || static_cast<size_t>(page) >= pages_.size())
        return nullptr;
    return pages_[static_cast<size_t>(page)].get();
}

} // namespace engine
