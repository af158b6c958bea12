#include "engine/ResourcePath.h"

#include <filesystem>
#include <system_error>

namespace engine
{

std::string resolveResourcePath(const std::string& name)
{
    std::error_code error;
    if (name.empty() || name.front() == '/' || std::filesystem::exists(name, error))
        return name;
    return name;
}

} // namespace engine
