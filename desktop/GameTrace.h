#pragma once
// GameTrace: the --trace of a run. Opens the TraceFile and tells the records that no single part
// of the game can make itself: "start" (version, seed), "scene" (each screen, through the
// director's running-scene observer), "http" (each finished request, through the HTTP client's
// observer) and "quit" (the normal end). Every other record is made where its event happens.
//
// open() installs the observers, close() (or the destructor) removes them. Main thread only.

#include "desktop/TraceFile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace desktop
{

class GameTrace
{
  public:
    GameTrace() = default;
    GameTrace(const GameTrace&) = delete;
    GameTrace& operator=(const GameTrace&) = delete;
    ~GameTrace();

    // False, with one log line, when the file cannot be written. `path` may be empty when `console`
    // is set (the records go to the standard output only, see TraceFile).
    bool open(const std::string& path, bool console = false);
    void close();
    bool isOpen() const
    {
        return open_;
    }

    // The first record of a run, before the application starts: version and seed (null: none).
    static void recordStart(const std::string& version, std::optional<uint32_t> seed);
    // The last record of a run that ended normally, after the application's destroy hook.
    static void recordQuit();

  private:
    TraceFile file_;
    bool open_ = false;
};

} // namespace desktop
