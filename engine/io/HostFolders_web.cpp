// Where the browser game's files are: fixed folders of the page's file system. The resources are
// the data package the page mounts (there is no program to find them beside); the data folder is
// the one the host mounts on IndexedDB (engine/host/DataFolder.h).

#include "engine/io/HostFolders.h"
#include "engine/io/ResourcePath.h"

namespace engine
{

std::string defaultDataFolder()
{
    return "/data/";
}

std::string findResourceRoot()
{
    return "/resources/";
}

} // namespace engine
