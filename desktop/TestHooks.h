#pragma once
// Hooks for the end-to-end tests, built only into build/tilvane-with-test-hooks (the CMake option
// TILVANE_TEST_HOOKS, on by default; never the game players get) and driven by environment
// variables that nothing else reads:
//   TILVANE_TEST_KILL_IN_WRITEOUT_AFTER=S   from S seconds of game time on, the next batch written to
//       settings.db is cut short by SIGKILL in its middle (after half of its rows, before the
//       commit), the way a crash or a power cut would cut a write-out short.
// Without the option, or without the variable, this does nothing. Main thread, before the run.

namespace desktop
{

void installTestHooks();

} // namespace desktop
