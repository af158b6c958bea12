/*
 * Holds the installed sink and passes records to it, with a flag that stops the sink's own records
 * from recursing.
 */
#include "engine/base/Trace.h"

namespace engine
{

namespace
{

Trace::Sink& sink()
{
    // Local to the function, so it is constructed before its first use.
    static Trace::Sink installed;
    return installed;
}

bool insideSink = false;

} // namespace

void Trace::setSink(Sink newSink)
{
    sink() = std::move(newSink);
}

bool Trace::isOn()
{
    return static_cast<bool>(sink());
}

void Trace::record(const std::string& kind, const TraceFields& fields)
{
    if (!sink() || insideSink)
        return;
    insideSink = true;
    sink()(kind, fields);
    insideSink = false;
}

} // namespace engine
