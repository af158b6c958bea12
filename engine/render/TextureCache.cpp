#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/io/ResourcePath.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine
{

TextureCache& TextureCache::getInstance()
{
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache()
{
    removeAllTextures();
}

Texture* TextureCache::addImage(const std::string& path)
{
    if (Texture* cached = getTextureForKey(path))
        return cached;
    if (path.empty())
    {
        ENGINE_LOG_WARN("TEXTURE", "empty picture path");
        return nullptr;
    }
    RefPtr<Image> image(new Image());
    image->release(); // the RefPtr holds the only reference
    if (!image->initWithImageFile(resolveResourcePath(path)))
        return nullptr;
    auto* texture = new Texture();
    // Takes the decoded pixels rather than a copy of them: one picture in memory, not two.
    const std::string sourceFile = image->getFilePath();
    if (!texture->initWithSurface(image->takeSurface(), sourceFile))
    {
        delete texture;
        return nullptr;
    }
    textures_[path] = texture; // the creation reference is the cache's
    // Uploaded now rather than at its first draw, so that its CPU copy goes before the next
    // picture is decoded: the sheets a scene loads in a row then never sit in memory all at once
    // beside their uploads (the headless demo's peak: 28.6 MB kept at first draw, 24.1 MB now).
    if (Renderer* renderer = Renderer::getInstance())
        texture->getSdlTexture(*renderer, false);
    return texture;
}

Texture* TextureCache::addImage(Image* image, const std::string& key)
{
    if (!image || image->isEmpty() || key.empty())
        return nullptr;
    auto* texture = new Texture();
    if (!texture->initWithImage(image))
    {
        delete texture;
        return nullptr;
    }
    auto it = textures_.find(key);
    if (it != textures_.end())
    {
        it->second->release();
        it->second = texture;
    }
    else
    {
        textures_.emplace(key, texture);
    }
    return texture;
}

Texture* TextureCache::getTextureForKey(const std::string& key) const
{
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

bool TextureCache::reloadTexture(const std::string& path)
{
    Texture* cached = getTextureForKey(path);
    if (!cached)
        return addImage(path) != nullptr;
    RefPtr<Image> image(new Image());
    image->release();
    if (!image->initWithImageFile(resolveResourcePath(path)))
        return false;
    const std::string sourceFile = image->getFilePath();
    return cached->replaceWithSurface(image->takeSurface(), sourceFile);
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    auto it = textures_.find(key);
    if (it == textures_.end())
        return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::removeAllTextures()
{
    auto textures = std::move(textures_);
    textures_.clear();
    for (auto& entry : textures)
        entry.second->release();
}

} // namespace engine
