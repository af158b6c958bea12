#pragma once
// The process-wide sprite-frame cache: frames by name, loaded from the plist sheets that common
// sprite-sheet packers write (formats 0 to 3: frame rectangle, offset, rotated flag, untrimmed
// size; format 3 aliases are added as names too). The sheet's picture is the plist's metadata
// textureFileName (relative to the plist's folder), or else the plist's own name with ".png".
// A later frame of the same name replaces the earlier one.
//
// Sheets are outside input: the format must be a whole number from 0 to 3 (else the sheet is
// refused), and a frame whose numbers are missing, not finite or beyond ±16384, or whose region
// does not lie inside the sheet's picture, is skipped; one "SPRITES" line names the skipped
// frames of a sheet. Main thread only.

#include "engine/render/SpriteFrame.h"

#include <map>
#include <string>
#include <vector>

namespace engine
{

class SpriteFrameCache
{
  public:
    static SpriteFrameCache& getInstance();

    // Loads every frame of the sheet `plist` (a full path or a name resolved through the file
    // search paths). false and one log line when the plist or its picture cannot be read or the
    // plist is not a sheet; frames added before the failure stay. A sheet already loaded: true.
    // A sheet with skipped frames still loads (true).
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with an explicit picture file for the sheet.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    // Adds (or replaces) `frame` under `name`; a null frame or an empty name is ignored.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame called `name`, or nullptr (not logged: callers use this to ask whether it exists).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const
    {
        return getSpriteFrameByName(name) != nullptr;
    }
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // The names of the frames loaded from `plist`, in the sheet's order; empty when not loaded.
    std::vector<std::string> getSpriteFrameNamesOfFile(const std::string& plist) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();

    ~SpriteFrameCache();

  private:
    SpriteFrameCache() = default;
    std::map<std::string, SpriteFrame*> frames_; // each retained once
    std::map<std::string, std::vector<std::string>> namesByFile_;
};

} // namespace engine
