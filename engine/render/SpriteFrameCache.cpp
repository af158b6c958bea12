/*
 * Reads plist sprite sheets into named SpriteFrames and keeps them until they are removed or the
 * cache is destroyed. Loading parses the XML, checks the format, settles which picture belongs to
 * the sheet and gets its texture before any frame is read, because frame regions are checked
 * against the texture's size. The parsing helpers report bad numbers through a shared `sound` flag
 * instead of stopping, so readFrame gives one verdict at the end. frames_ owns one reference per
 * name, while namesByFile_ records which sheets are loaded and makes a repeated load return early.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/io/ResourcePath.h"
#include "engine/render/TextureCache.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace engine
{

namespace
{

// A plist <dict> is key, value, key, value...: the value element following <key>name</key>.
const tinyxml2::XMLElement* dictValue(const tinyxml2::XMLElement* dict, const char* key)
{
    if (!dict)
        return nullptr;
    // The first matching key wins. The element after it is returned whatever its type, so callers
    // that need a dict check its name.
    for (const tinyxml2::XMLElement* e = dict->FirstChildElement("key"); e; e = e->NextSiblingElement("key"))
    {
        const char* text = e->GetText();
        if (text && std::strcmp(text, key) == 0)
            return e->NextSiblingElement();
    }
    return nullptr;
}

std::string dictString(const tinyxml2::XMLElement* dict, const char* key)
{
    const tinyxml2::XMLElement* value = dictValue(dict, key);
    const char* text = value ? value->GetText() : nullptr;
    return text ? std::string(text) : std::string();
}

// Sheet numbers are pixel positions and sizes: anything past this (or not a finite number) is a
// damaged sheet, and would overflow the integer rectangles the renderer hands to SDL.
constexpr float MAX_SHEET_NUMBER = 16384.0f;

bool inRange(float value)
{
    // isfinite is needed for NaN and infinity; the limit itself is still accepted, on both sides
    // of zero.
    return std::isfinite(value) && std::fabs(value) <= MAX_SHEET_NUMBER;
}

// A number of a frame dict; a missing one is 0, a bad one clears `sound`.
float dictNumber(const tinyxml2::XMLElement* dict, const char* key, bool& sound)
{
    const tinyxml2::XMLElement* value = dictValue(dict, key);
    const char* text = value ? value->GetText() : nullptr;
    if (!text)
        return 0.0f;
    char* end = nullptr;
    const float number = std::strtof(text, &end);
    // `end == text` means no number was found at the start. Trailing text is tolerated, so "12px"
    // reads as 12.
    if (end == text || !inRange(number))
    {
        sound = false;
        return 0.0f;
    }
    return number;
}

// The sheet format: a whole number from 0 to 3, or -1.
int sheetFormat(const tinyxml2::XMLElement* metadata, std::string& given)
{
    const tinyxml2::XMLElement* value = dictValue(metadata, "format");
    const char* text = value ? value->GetText() : nullptr;
    // A sheet without metadata or without a format entry counts as format 0.
    if (!text)
        return 0;
    // `given` only serves the caller's warning, so a long value is cut to 24 characters.
    given.assign(text, std::min<size_t>(std::strlen(text), 24));
    int format = -1;
    const char* last = text + std::strlen(text);
    const auto [end, problem] = std::from_chars(text, last, format);
    // The whole text must be used up: "3" passes, while "2.5" stops at the dot and "4" is too
    // large, so both give -1.
    return problem == std::errc() && end == last && format >= 0 && format <= 3 ? format : -1;
}

bool dictBool(const tinyxml2::XMLElement* dict, const char* key)
{
    const tinyxml2::XMLElement* value = dictValue(dict, key);
    // A plist boolean is the element's name, <true/> or <false/>, not its text. A missing key
    // reads as false.
    return value && std::strcmp(value->Name(), "true") == 0;
}

// Reads `N` numbers out of packer text such as "{{2,4},{54,54}}"; fewer numbers, or one out of
// range, clear `sound` (the missing ones are 0).
template <size_t N> void readNumbers(const std::string& text, float (&out)[N], bool& sound)
{
    size_t found = 0;
    const char* p = text.c_str();
    // Stops once N numbers are found, so anything after them is ignored.
    while (*p && found < N)
    {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.')
        {
            char* end = nullptr;
            const float number = std::strtof(p, &end);
            if (end == p)
            {
                // A lone sign or dot is not a number and strtof consumes nothing; without this
                // step the loop would never move on.
                ++p;
                continue;
            }
            if (!inRange(number))
                sound = false;
            // A number out of range still takes its slot, so the later ones keep their places:
            // "{{2,99999},{54,54}}" gives 2, 0, 54, 54 with `sound` cleared.
            out[found++] = inRange(number) ? number : 0.0f;
            p = end;
        }
        else
        {
            ++p;
        }
    }
    if (found < N)
        sound = false;
    for (; found < N; ++found)
        out[found] = 0.0f;
}

Rect parseRect(const std::string& text, bool& sound)
{
    // The order is x, y, width, height: "{{2,4},{54,60}}" is a picture 54 wide and 60 tall at (2,
    // 4).
    float v[4];
    readNumbers(text, v, sound);
    return Rect(v[0], v[1], v[2], v[3]);
}

Vec2 parsePoint(const std::string& text, bool& sound)
{
    float v[2];
    readNumbers(text, v, sound);
    return Vec2(v[0], v[1]);
}

Size parseSize(const std::string& text, bool& sound)
{
    float v[2];
    readNumbers(text, v, sound);
    return Size(v[0], v[1]);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // Keeps the slash so a file name can be appended directly: "ui/hero.plist" gives "ui/", and a
    // bare name gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What readFrame gathers for one frame, with the rect's size upright as SpriteFrame expects. Use
// it only when readFrame returned true, since a refused frame may leave it partly filled.
struct FrameInfo
{
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// Reads one frame; false when a number is missing or out of range, or the frame's region does not
// lie inside the sheet's picture (`sheetSize`).
bool readFrame(const tinyxml2::XMLElement* frame, int format, const Size& sheetSize, FrameInfo& info)
{
    bool sound = true;
    switch (format)
    {
    case 0:
        // Format 0 keeps each number under its own key, and a missing key reads as 0. In the other
        // formats missing text clears `sound`, because readNumbers then finds too few numbers.
        info.rect = Rect(dictNumber(frame, "x", sound), dictNumber(frame, "y", sound),
                         dictNumber(frame, "width", sound), dictNumber(frame, "height", sound));
        info.offset = Vec2(dictNumber(frame, "offsetX", sound), dictNumber(frame, "offsetY", sound));
        // The sign of the original size is dropped, so -64 counts as 64.
        info.originalSize = Size(std::abs(dictNumber(frame, "originalWidth", sound)),
                                 std::abs(dictNumber(frame, "originalHeight", sound)));
        break;
    case 1:
    case 2:
        info.rect = parseRect(dictString(frame, "frame"), sound);
        // The rotated flag is honoured from format 2 on; in a format 1 sheet it is ignored.
        info.rotated = format == 2 && dictBool(frame, "rotated");
        info.offset = parsePoint(dictString(frame, "offset"), sound);
        info.originalSize = parseSize(dictString(frame, "sourceSize"), sound);
        break;
    case 3: {
        bool rectSound = true;
        info.rect = parseRect(dictString(frame, "textureRect"), rectSound);
        info.rotated = dictBool(frame, "textureRotated");
        info.offset = parsePoint(dictString(frame, "spriteOffset"), sound);
        info.originalSize = parseSize(dictString(frame, "spriteSourceSize"), sound);
        // With no usable width in textureRect, the size comes from spriteSize: "{{2,4},{0,0}}" and
        // "{54,54}" give 54 × 54 at (2, 4). rectSound covers both reads, so a bad number in either
        // still refuses the frame.
        if (info.rect.size.width <= 0.0f)
            info.rect.size = parseSize(dictString(frame, "spriteSize"), rectSound);
        sound = sound && rectSound;
        break;
    }
    default:
        return false;
    }
    // A rotated frame is stored turned: its height runs along the picture's width.
    const float regionW = info.rotated ? info.rect.size.height : info.rect.size.width;
    const float regionH = info.rotated ? info.rect.size.width : info.rect.size.height;
    // For a 30 × 50 picture at (10, 20) in a 64 × 64 sheet, the rotated region is 50 × 30 and ends
    // at (60, 50), which fits. Unrotated it would end at y = 70 and be refused. Touching the
    // sheet's edge is allowed.
    return sound && info.rect.origin.x >= 0.0f && info.rect.origin.y >= 0.0f && regionW >= 0.0f && regionH >= 0.0f &&
           info.rect.origin.x + regionW <= sheetSize.width && info.rect.origin.y + regionH <= sheetSize.height;
}

} // namespace

SpriteFrameCache& SpriteFrameCache::getInstance()
{
    static SpriteFrameCache cache;
    return cache;
}

SpriteFrameCache::~SpriteFrameCache()
{
    removeSpriteFrames();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist)
{
    return addSpriteFramesWithFile(plist, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile)
{
    // Sheets are known by the exact `plist` text passed in. Once one is loaded, a later call with
    // another `textureFile` changes nothing.
    if (isSpriteFramesWithFileLoaded(plist))
        return true;
    const std::string path = resolveResourcePath(plist);
    tinyxml2::XMLDocument document;
    // An empty name is treated as not found without trying to open the resolved path.
    const tinyxml2::XMLError read =
        plist.empty() ? tinyxml2::XML_ERROR_FILE_NOT_FOUND : document.LoadFile(path.c_str());
    if (read == tinyxml2::XML_ERROR_FILE_NOT_FOUND)
    {
        // The usual trouble (an incomplete install): said plainly, and once per sheet.
        logMessage(isFirstReport("sheet " + plist) ? LogLevel::Warning : LogLevel::Debug, "SPRITES",
                   "sprite sheet '%s' not found", plist.c_str());
        return false;
    }
    if (read != tinyxml2::XML_SUCCESS)
    {
        ENGINE_LOG_WARN("SPRITES", "cannot read sheet '%s': %s", plist.c_str(), document.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    const tinyxml2::XMLElement* top = root ? root->FirstChildElement("dict") : nullptr;
    const tinyxml2::XMLElement* frames = dictValue(top, "frames");
    if (!frames || std::strcmp(frames->Name(), "dict") != 0)
    {
        ENGINE_LOG_WARN("SPRITES", "'%s' is not a sprite sheet (no frames)", plist.c_str());
        return false;
    }
    const tinyxml2::XMLElement* metadata = dictValue(top, "metadata");
    std::string givenFormat;
    const int format = sheetFormat(metadata, givenFormat);
    if (format < 0)
    {
        ENGINE_LOG_WARN("SPRITES", "'%s': sheet format %s is not supported", plist.c_str(), givenFormat.c_str());
        return false;
    }

    // An explicit picture is passed on as given; it is not joined to the plist's folder.
    std::string picture = textureFile;
    if (picture.empty())
    {
        const std::string named = dictString(metadata, "textureFileName");
        // A name starting with a slash is used as it stands; otherwise it is relative to the
        // resolved plist, so "hero.png" named in "ui/hero.plist" becomes "ui/hero.png".
        if (!named.empty())
            picture = named.front() == '/' ? named : folderOf(path) + named;
        else
        {
            picture = path;
            const size_t dot = picture.find_last_of('.');
            // Only a dot in the last path part is an extension: "ui/hero.plist" becomes
            // "ui/hero.png", while "v1.2/hero" keeps its folder and becomes "v1.2/hero.png".
            if (dot != std::string::npos && picture.find('/', dot) == std::string::npos)
                picture.erase(dot);
            picture += ".png";
        }
    }
    Texture* texture = TextureCache::getInstance().addImage(picture);
    if (!texture)
        return false; // the picture's loader has said which file is missing

    std::vector<std::string> names;
    int skipped = 0;
    std::string firstSkipped;
    for (const tinyxml2::XMLElement* key = frames->FirstChildElement("key"); key; key = key->NextSiblingElement("key"))
    {
        const tinyxml2::XMLElement* frame = key->NextSiblingElement();
        const char* name = key->GetText();
        // Entries without a name or whose value is not a dict are passed over and not counted as
        // skipped.
        if (!name || !frame || std::strcmp(frame->Name(), "dict") != 0)
            continue;
        FrameInfo info;
        if (!readFrame(frame, format, texture->getContentSize(), info))
        {
            if (skipped++ == 0)
                firstSkipped = name;
            continue;
        }
        SpriteFrame* spriteFrame =
            SpriteFrame::createWithTexture(texture, info.rect, info.rotated, info.offset, info.originalSize);
        // The new frame is autoreleased, so the reference taken by addSpriteFrame is what keeps it
        // in the cache.
        addSpriteFrame(spriteFrame, name);
        names.emplace_back(name);
        if (format == 3)
        {
            // Aliases share the same SpriteFrame, with one more reference per name. They are not
            // put in `names`, so getSpriteFrameNamesOfFile does not list them.
            const tinyxml2::XMLElement* aliases = dictValue(frame, "aliases");
            for (const tinyxml2::XMLElement* alias = aliases ? aliases->FirstChildElement("string") : nullptr; alias;
                 alias = alias->NextSiblingElement("string"))
            {
                if (alias->GetText())
                    addSpriteFrame(spriteFrame, alias->GetText());
            }
        }
    }
    if (skipped > 0)
        ENGINE_LOG_WARN("SPRITES",
                        "'%s': %d frame(s) skipped (\"%s\" first): a number out of range or a frame "
                        "outside the picture",
                        plist.c_str(), skipped, firstSkipped.c_str());
    // Recorded last, so a sheet that failed earlier is tried again on the next call, whereas one
    // with skipped frames counts as loaded.
    namesByFile_[plist] = std::move(names);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame || name.empty())
        return;
    // Retain comes before the release below: adding the same frame again under its name could
    // otherwise destroy it while it is being stored.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end())
    {
        it->second->release();
        it->second = frame;
    }
    else
    {
        frames_.emplace(name, frame);
    }
}

// The pointer is borrowed from the cache; a caller that needs the frame after its removal must
// retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const
{
    return namesByFile_.count(plist) != 0;
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNamesOfFile(const std::string& plist) const
{
    auto it = namesByFile_.find(plist);
    return it == namesByFile_.end() ? std::vector<std::string>() : it->second;
}

// Leaves namesByFile_ alone: the sheet still counts as loaded and lists the name, so loading it
// again does not bring the frame back until removeSpriteFrames has run.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
    auto it = frames_.find(name);
    if (it == frames_.end())
        return;
    it->second->release();
    frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames()
{
    // The map is emptied before anything is released, so a release that leads back into the cache
    // finds no half-removed entries. Clearing namesByFile_ lets the sheets be loaded again.
    auto frames = std::move(frames_);
    frames_.clear();
    namesByFile_.clear();
    for (auto& entry : frames)
        entry.second->release();
}

} // namespace engine
