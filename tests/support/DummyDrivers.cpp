// Every test binary runs without a display or a sound card: SDL is told so before anything starts,
// unless the person running the tests chose drivers of their own.
#include <cstdlib>

namespace
{
struct DummyDrivers
{
    DummyDrivers()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};
const DummyDrivers dummyDrivers;
} // namespace
