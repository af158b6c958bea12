/*
 * Stands in where no page exists: nothing listens, records are dropped.
 */
#include "engine/host/PageTrace.h"

namespace engine::host
{

bool pageHearsTrace()
{
    return false;
}

void tellPage(const std::string&)
{
}

} // namespace engine::host
