#pragma once
// The process-wide texture cache: textures keyed by a file path or by any text (an icon URL).
// The cache holds one reference to each texture it returns; a caller that keeps a texture past the
// current frame retains it as usual. Main thread only.

#include "engine/render/Texture.h"

#include <map>
#include <string>

namespace engine
{

class Image;

class TextureCache
{
  public:
    static TextureCache& getInstance();

    // The texture of the picture file `path` (a full path or a name resolved through the file
    // search paths), loaded on first use and cached under `path`. nullptr and one log line when the
    // file is missing or not a picture; a failed load is not cached, so a later call tries again.
    // With a renderer present the picture is uploaded at once and its CPU copy freed (see
    // Texture: the file is read again when the pixels are needed).
    Texture* addImage(const std::string& path);
    // Caches a texture made from `image` under `key` (replacing the texture object under that key
    // if there is one). nullptr for a null or empty image or an empty key.
    Texture* addImage(Image* image, const std::string& key);
    // The texture cached under `key`, or nullptr.
    Texture* getTextureForKey(const std::string& key) const;
    // Re-reads the file into the texture cached under `path`, in place, so sprites that show it
    // change with it; loads and caches it when nothing is cached yet. false when the file cannot
    // be read (the cached texture, if any, keeps its old pixels).
    bool reloadTexture(const std::string& path);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t size() const
    {
        return textures_.size();
    }

    ~TextureCache();

  private:
    TextureCache() = default;
    std::map<std::string, Texture*> textures_; // each retained once
};

} // namespace engine
