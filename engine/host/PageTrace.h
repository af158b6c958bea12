#pragma once
// The trace as the page hears it. In the browser the page's script receives every trace record,
// with or without --trace, and says what matters aloud (its live region for screen readers); the
// desktop has no page (PageTrace.cpp), the browser calls Module.tilvaneOnTrace (PageTrace_web.cpp).
// Main thread only.

#include <string>

namespace engine::host
{

// True when a page listens to the game's records, which are then traced in every run.
bool pageHearsTrace();

// One record's JSON text handed to the page. A page without a listener, or whose listener throws,
// changes nothing for the game.
void tellPage(const std::string& json);

} // namespace engine::host
