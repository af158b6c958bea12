#pragma once
// Opening a web link outside the game, one way per host: on the desktop the system's browser
// (xdg-open, started without a shell; ExternalLink.cpp), in the browser a new tab through the page
// (ExternalLink_web.cpp). The caller has checked the link (http or https, no blanks or control
// characters). Main thread only.

#include <string>

namespace engine::host
{

// True once the link has been handed on (nothing waits for the browser); false (one log line)
// when it could not be.
bool openExternalLink(const std::string& url);

} // namespace engine::host
