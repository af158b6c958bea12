// The browser has no installed fonts to look up: the game draws only with the font files of its
// own resources, so every system font name is no match.

#include "engine/text/FontSystem.h"

namespace engine
{

std::string FontSystem::findFontFile(const std::string&)
{
    return {};
}

} // namespace engine
