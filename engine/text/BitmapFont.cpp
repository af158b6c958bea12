#include "engine/text/BitmapFont.h"

#include "engine/io/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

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

std::map<FontKey, std::unique_ptr<BitmapFont>>& sharedFonts()
{
    static std::map<FontKey, std::unique_ptr<BitmapFont>> fonts;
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
        if (i >= line.size() || line[i] != '=')
            continue;
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"')
        {
            const size_t close = line.find('"', i + 1);
            const size_t end = close == std::string::npos ? line.size() : close;
            value = line.substr(i + 1, end - i - 1);
            i = end + 1;
        }
        else
        {
            const size_t valueStart = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        if (!key.empty())
            fields[key] = value;
    }
    return fields;
}

int field(const std::map<std::string, std::string>& fields, const char* key, int fallback = 0)
{
    auto found = fields.find(key);
    return found == fields.end() ? fallback : std::atoi(found->second.c_str());
}

} // namespace

BitmapFont* BitmapFont::get(const std::string& fntFile, const Vec2& imageOffset)
{
    const FontKey key(fntFile, imageOffset.x, imageOffset.y);
    auto& fonts = sharedFonts();
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second.get();

    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(fntFile);
    const std::string text = path.empty() ? std::string() : files.getStringFromFile(path);
    if (text.empty())
    {
        ENGINE_LOG_WARN(TAG, "cannot read bitmap font \"%s\"", fntFile.c_str());
        return nullptr;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::unique_ptr<BitmapFont> font = parse(text, folder, imageOffset);
    if (!font)
        return nullptr;
    return fonts.emplace(key, std::move(font)).first->second.get();
}

std::unique_ptr<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& folder,
                                              const Vec2& imageOffset)
{
    std::unique_ptr<BitmapFont> font(new BitmapFont());
    bool haveCommon = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t keywordEnd = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, keywordEnd);
        if (keywordEnd == std::string::npos)
            continue;
        const auto fields = parseFields(line, keywordEnd);
        if (keyword == "info")
        {
            font->fontSize_ = static_cast<float>(std::abs(field(fields, "size")));
        }
        else if (keyword == "common")
        {
            font->lineHeight_ = field(fields, "lineHeight");
            font->base_ = field(fields, "base");
            haveCommon = true;
        }
        else if (keyword == "page")
        {
            const int id = field(fields, "id", -1);
            auto file = fields.find("file");
            if (id < 0 || id > 255 || file == fields.end())
                continue;
            Texture* texture = TextureCache::getInstance().addImage(folder + file->second);
            if (texture == nullptr)
                return nullptr; // the texture cache has logged it
            if (font->pages_.size() <= static_cast<size_t>(id))
                font->pages_.resize(static_cast<size_t>(id) + 1);
            font->pages_[static_cast<size_t>(id)] = texture;
        }
        else if (keyword == "char")
        {
            const int id = field(fields, "id", -1);
            if (id < 0)
                continue;
            Glyph glyph;
            glyph.rect = Rect(static_cast<float>(field(fields, "x")) + imageOffset.x,
                              static_cast<float>(field(fields, "y")) + imageOffset.y,
                              static_cast<float>(field(fields, "width")), static_cast<float>(field(fields, "height")));
            glyph.xOffset = field(fields, "xoffset");
            glyph.yOffset = field(fields, "yoffset");
            glyph.xAdvance = field(fields, "xadvance");
            glyph.page = field(fields, "page");
            font->glyphs_[static_cast<char32_t>(id)] = glyph;
        }
        else if (keyword == "kerning")
        {
            const int first = field(fields, "first", -1);
            const int second = field(fields, "second", -1);
            if (first >= 0 && second >= 0)
                font->kernings_[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] =
                    field(fields, "amount");
        }
    }
    if (!haveCommon || font->glyphs_.empty())
    {
        ENGINE_LOG_WARN(TAG, "not a bitmap font text file (no common line or no glyph)");
        return nullptr;
    }
    if (font->fontSize_ <= 0.0f)
        font->fontSize_ = static_cast<float>(font->lineHeight_);
    return font;
}

void BitmapFont::clearCache()
{
    sharedFonts().clear();
}

const BitmapFont::Glyph* BitmapFont::getGlyph(char32_t code) const
{
    auto found = glyphs_.find(code);
    return found == glyphs_.end() ? nullptr : &found->second;
}

int BitmapFont::getKerning(char32_t first, char32_t second) const
{
    auto found = kernings_.find({first, second});
    return found == kernings_.end() ? 0 : found->second;
}

Texture* BitmapFont::getPage(int page) const
{
    if (page < 0 || static_cast<size_t>(page) >= pages_.size())
        return nullptr;
    return pages_[static_cast<size_t>(page)].get();
}

} // namespace engine
