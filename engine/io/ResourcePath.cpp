#include "engine/io/ResourcePath.h"

#include "engine/io/FileUtils.h"

namespace engine
{

std::string resolveResourcePath(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return name;
    // The game's own resources come first: a file of the same name in whatever folder the game
    // was started from must not stand in for one of them.
    const std::string found = FileUtils::getInstance().fullPathForFilename(name);
    if (!found.empty())
        return found;
    return name; // relative to the working directory, or missing (the loader logs it)
}

} // namespace engine
