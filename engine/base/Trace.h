#pragma once
// Trace: an optional, process-wide recorder of what the game does, for headless runs that report
// their events (the desktop's --trace writes each record as one JSON line). Engine and game code
// call record() at the moments worth telling; without a sink installed a record costs one branch,
// so callers that would build fields first check isOn().
//
// Fields keep their order. A field's value is any Value: nothing (written as null), bool, a number,
// text, or a vector of them. Main thread only: records come in the order things happen.

#include "engine/base/Value.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

using TraceFields = std::vector<std::pair<std::string, Value>>;

class Trace
{
  public:
    // Receives each record: its kind ("deal", "drop", ...) and fields. Empty: tracing off.
    using Sink = std::function<void(const std::string& kind, const TraceFields& fields)>;

    static void setSink(Sink sink);
    static bool isOn();
    // Hands the record to the sink, if one is installed. A record made from inside the sink is
    // dropped (a sink that traces would recurse).
    static void record(const std::string& kind, const TraceFields& fields = {});
};

} // namespace engine
