#pragma once
// How the render code turns a picture or sheet name into a path to open: through the file search
// paths first, then as given (relative to the working directory). Main thread only.

#include <string>

namespace engine
{

// `name` itself when it is absolute; otherwise the first search-path match; otherwise `name`
// unchanged (opened relative to the working directory, or failing and reported by the caller).
std::string resolveResourcePath(const std::string& name);

} // namespace engine
