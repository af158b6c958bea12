#include "engine/host/PageTrace.h"

#include <emscripten.h>

// Module.tilvaneOnTrace(json), when the page defines it; a throw is logged and goes no further, so
// that a page's script never stops the frame that traced.
EM_JS(void, tilvane_tell_page_trace, (const char* json), {
    const listener = Module.tilvaneOnTrace;
    if (typeof listener != "function")
        return;
    try
    {
        listener(UTF8ToString(json));
    }
    catch (error)
    {
        console.warn("tilvane: Module.tilvaneOnTrace failed", error);
    }
});

namespace engine::host
{

bool pageHearsTrace()
{
    return true;
}

void tellPage(const std::string& json)
{
    tilvane_tell_page_trace(json.c_str());
}

} // namespace engine::host
