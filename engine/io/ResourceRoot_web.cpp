// Where the browser game's resources are: the page's data package is mounted at a fixed folder
// (there is no executable to find them beside).

#include "engine/io/ResourcePath.h"

namespace engine
{

std::string findResourceRoot()
{
    return "/resources/";
}

} // namespace engine
