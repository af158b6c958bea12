/*
 * Tries a name as given, then through the file search paths.
 */
#include "engine/ResourcePath.h"

#include "engine/FileUtils.h"

#include <filesystem>
#include <system_error>

namespace engine
{

std::string resolveResourcePath(const std::string& name)
{
    std::error_code error;
    // The error_code overload reports a failed check as false instead of throwing.
    if (name.empty() || name.front() == '/' || std::filesystem::exists(name, error))
        return name;
    const std::string found = FileUtils::getInstance().fullPathForFilename(name);
    return found.empty() ? name : found;
}

} // namespace engine
