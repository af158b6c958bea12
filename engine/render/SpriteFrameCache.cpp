#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/io/ResourcePath.h"
#include "engine/render/TextureCache.h"

#include <tinyxml2.h>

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

float dictNumber(const tinyxml2::XMLElement* dict, const char* key)
{
    const tinyxml2::XMLElement* value = dictValue(dict, key);
    const char* text = value ? value->GetText() : nullptr;
    return text ? std::strtof(text, nullptr) : 0.0f;
}

bool dictBool(const tinyxml2::XMLElement* dict, const char* key)
{
    const tinyxml2::XMLElement* value = dictValue(dict, key);
    return value && std::strcmp(value->Name(), "true") == 0;
}

// Reads up to `count` numbers out of packer text such as "{{2,4},{54,54}}"; missing ones are 0.
template <size_t N> void readNumbers(const std::string& text, float (&out)[N])
{
    size_t found = 0;
    const char* p = text.c_str();
    while (*p && found < N)
    {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.')
        {
            char* end = nullptr;
            out[found++] = std::strtof(p, &end);
            if (end == p)
                ++p;
            else
                p = end;
        }
        else
        {
            ++p;
        }
    }
    for (; found < N; ++found)
        out[found] = 0.0f;
}

Rect parseRect(const std::string& text)
{
    float v[4];
    readNumbers(text, v);
    return Rect(v[0], v[1], v[2], v[3]);
}

Vec2 parsePoint(const std::string& text)
{
    float v[2];
    readNumbers(text, v);
    return Vec2(v[0], v[1]);
}

Size parseSize(const std::string& text)
{
    float v[2];
    readNumbers(text, v);
    return Size(v[0], v[1]);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct FrameInfo
{
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

bool readFrame(const tinyxml2::XMLElement* frame, int format, FrameInfo& info)
{
    switch (format)
    {
    case 0:
        info.rect = Rect(dictNumber(frame, "x"), dictNumber(frame, "y"), dictNumber(frame, "width"),
                         dictNumber(frame, "height"));
        info.offset = Vec2(dictNumber(frame, "offsetX"), dictNumber(frame, "offsetY"));
        info.originalSize = Size(std::abs(dictNumber(frame, "originalWidth")),
                                 std::abs(dictNumber(frame, "originalHeight")));
        return true;
    case 1:
    case 2:
        info.rect = parseRect(dictString(frame, "frame"));
        info.rotated = format == 2 && dictBool(frame, "rotated");
        info.offset = parsePoint(dictString(frame, "offset"));
        info.originalSize = parseSize(dictString(frame, "sourceSize"));
        return true;
    case 3:
        info.rect = parseRect(dictString(frame, "textureRect"));
        info.rotated = dictBool(frame, "textureRotated");
        info.offset = parsePoint(dictString(frame, "spriteOffset"));
        info.originalSize = parseSize(dictString(frame, "spriteSourceSize"));
        if (info.rect.size.width <= 0.0f)
            info.rect.size = parseSize(dictString(frame, "spriteSize"));
        return true;
    default:
        return false;
    }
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
    if (isSpriteFramesWithFileLoaded(plist))
        return true;
    const std::string path = resolveResourcePath(plist);
    tinyxml2::XMLDocument document;
    if (plist.empty() || document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
    {
        ENGINE_LOG_WARN("SPRITES", "cannot read sheet '%s': %s", plist.c_str(),
                        plist.empty() ? "empty name" : document.ErrorStr());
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
    const int format = metadata ? static_cast<int>(dictNumber(metadata, "format")) : 0;
    if (format < 0 || format > 3)
    {
        ENGINE_LOG_WARN("SPRITES", "'%s': sheet format %d is not supported", plist.c_str(), format);
        return false;
    }

    std::string picture = textureFile;
    if (picture.empty())
    {
        const std::string named = dictString(metadata, "textureFileName");
        if (!named.empty())
            picture = named.front() == '/' ? named : folderOf(path) + named;
        else
        {
            picture = path;
            const size_t dot = picture.find_last_of('.');
            if (dot != std::string::npos && picture.find('/', dot) == std::string::npos)
                picture.erase(dot);
            picture += ".png";
        }
    }
    Texture* texture = TextureCache::getInstance().addImage(picture);
    if (!texture)
        return false; // the picture's loader has said which file is missing


    std::vector<std::string> names;
    for (const tinyxml2::XMLElement* key = frames->FirstChildElement("key"); key; key = key->NextSiblingElement("key"))
    {
        const tinyxml2::XMLElement* frame = key->NextSiblingElement();
        const char* name = key->GetText();
        if (!name || !frame || std::strcmp(frame->Name(), "dict") != 0)
            continue;
        FrameInfo info;
        readFrame(frame, format, info);
        SpriteFrame* spriteFrame =
            SpriteFrame::createWithTexture(texture, info.rect, info.rotated, info.offset, info.originalSize);
        addSpriteFrame(spriteFrame, name);
        names.emplace_back(name);
        if (format == 3)
        {
            const tinyxml2::XMLElement* aliases = dictValue(frame, "aliases");
            for (const tinyxml2::XMLElement* alias = aliases ? aliases->FirstChildElement("string") : nullptr; alias;
                 alias = alias->NextSiblingElement("string"))
            {
                if (alias->GetText())
                    addSpriteFrame(spriteFrame, alias->GetText());
            }
        }
    }
    namesByFile_[plist] = std::move(names);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame || name.empty())
        return;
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
    auto frames = std::move(frames_);
    frames_.clear();
    namesByFile_.clear();
    for (auto& entry : frames)
        entry.second->release();
}

} // namespace engine
