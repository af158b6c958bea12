// Where the desktop game's files are: its resources found from the module the engine was linked
// into, its data in the user's data folder.

#include "engine/io/HostFolders.h"
#include "engine/io/ResourcePath.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace engine
{
namespace
{

// Any object of this file: its address tells which loaded module the engine was linked into.
const char moduleMarker = 0;

// The folder of the executable or shared library this code is part of.
std::filesystem::path moduleFolder()
{
    std::error_code error;
    std::filesystem::path module;
    Dl_info info{};
    link_map* map = nullptr;
    // The main program's link map has an empty name; a library's is the path it was loaded by.
    if (dladdr1(&moduleMarker, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 && map != nullptr &&
        map->l_name != nullptr && map->l_name[0] != '\0')
        module = map->l_name;
    else
        module = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || module.empty())
        return {};
    // Symbolic links (a bin/ entry pointing into the install tree) lead to the real place.
    const std::filesystem::path real = std::filesystem::canonical(module, error);
    return (error ? module : real).parent_path();
}

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

std::string resourceRootBeside(const std::filesystem::path& folder)
{
    const std::filesystem::path buildTree = folder / "resources";
    const std::filesystem::path installed = folder.parent_path() / "share" / "tilvane";
    std::error_code error;
    if (std::filesystem::is_directory(buildTree, error))
        return withSlash(buildTree.string());
    if (std::filesystem::is_directory(installed, error))
        return withSlash(installed.string());
    return withSlash(buildTree.string());
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

} // namespace

std::string defaultDataFolder()
{
    // XDG says a relative $XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && isAbsolute(xdg))
        return withSlash(xdg) + "tilvane/";
    const char* home = std::getenv("HOME");
    std::string homeDir = home != nullptr ? home : "";
    if (!isAbsolute(homeDir))
    {
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
            homeDir = entry->pw_dir;
    }
    if (!isAbsolute(homeDir))
        return "tilvane-data/";
    return withSlash(homeDir) + ".local/share/tilvane/";
}

std::string findResourceRoot()
{
    const std::filesystem::path folder = moduleFolder();
    if (folder.empty())
        return "resources/"; // no /proc: relative to the working directory
    return resourceRootBeside(folder);
}

} // namespace engine
