#pragma once
// How the render code turns a picture or sheet name into a path to open: through the file search
// paths when the name is not found as given. Main thread only.

#include <string>

namespace engine
{

// `name` itself when it is absolute or exists; otherwise the first search-path match; otherwise
// `name` unchanged (opening it then fails and is reported by the caller).
std::string resolveResourcePath(const std::string& name);

} // namespace engine
