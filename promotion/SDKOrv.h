#pragma once
// The cross-promotion client's entry point.

#include <string>

namespace SDKOrv
{

// Stores the game token and the debug flag in LocalConfigManager. The start hook calls it first,
// before any request. Main thread.
void init(const std::string& gameToken, bool isDebug);

} // namespace SDKOrv
