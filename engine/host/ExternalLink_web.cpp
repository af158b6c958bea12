// A link opens in a new tab through the page: its bridge's openURL(url) when the page defines one
// (a page can then show it its own way), else window.open without a way back to the game's page.

#include "engine/host/ExternalLink.h"

#include "engine/base/Log.h"

#include <emscripten.h>

// 1 when the link was handed on. A page's script that throws is caught: it never stops the game.
EM_JS(int, tilvane_open_external_link, (const char* url), {
    try
    {
        const link = UTF8ToString(url);
        const bridge = window.tilvaneNative;
        if (bridge && typeof bridge.openURL === "function")
        {
            bridge.openURL(link);
            return 1;
        }
        // With noopener the browser gives no window back, opened or not.
        window.open(link, "_blank", "noopener,noreferrer");
        return 1;
    }
    catch (error)
    {
        console.warn("tilvane: opening a link failed", error);
        return 0;
    }
});

namespace engine::host
{

bool openExternalLink(const std::string& url)
{
    if (tilvane_open_external_link(url.c_str()) != 0)
        return true;
    ENGINE_LOG_WARN("APP", "openURL: the page could not open the link");
    return false;
}

} // namespace engine::host
