#pragma once
// TraceFile: the --trace FILE writer. Installs itself as the engine's trace sink and writes every
// record as one JSON object per line: {"t": game seconds, "ev": kind, ...fields}, flushed at each
// line, so that a run that crashes leaves every event before the crash on disk. With --trace-console
// each line also goes to the standard output after CONSOLE_PREFIX (the browser's console, where a
// page's test reads it). Where a page listens (the browser), every record also goes to it, with or
// without either flag.

#include "engine/base/Trace.h"

#include <cstdio>
#include <string>

class TraceFile
{
  public:
    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile();

    static constexpr const char* CONSOLE_PREFIX = "tilvane-trace ";

    // Opens (truncates) the file, when `path` is not empty, and installs the sink, which also writes
    // to the standard output when `console` is set. False, with one log line, when the file cannot
    // be opened.
    bool open(const std::string& path, bool console = false);
    // Uninstalls the sink and closes the file (also done by the destructor).
    void close();

    // The JSON text of one record (no newline); public for tests.
    static std::string formatLine(double gameTime, const std::string& kind, const engine::TraceFields& fields);

  private:
    std::FILE* file_ = nullptr;
    bool console_ = false;
    bool page_ = false; // the page hears every record (engine/host/PageTrace.h)
};
