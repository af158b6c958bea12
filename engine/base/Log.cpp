/*
 * Filters messages by one process-wide level and writes those that pass to stderr. The level and
 * the problem count are atomics, so they need no lock; the set of reported subjects has its own
 * mutex. The variadic form only packs its arguments for the va_list form, where counting and
 * filtering happen.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

namespace engine
{
namespace
{
std::atomic<LogLevel> currentLevel{LogLevel::Info};
std::atomic<unsigned> problemCount{0};

const char* levelName(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Silent:
        break;
    }
    return "";
}
} // namespace

void setLogLevel(LogLevel level)
{
    currentLevel = level;
}

LogLevel getLogLevel()
{
    return currentLevel;
}

unsigned getLoggedProblemCount()
{
    return problemCount;
}

bool isFirstReport(const std::string& subject)
{
    static std::mutex mutex;
    static std::set<std::string>* reported = new std::set<std::string>(); // outlives every exit path
    std::lock_guard<std::mutex> lock(mutex);
    return reported->insert(subject).second;
}

void logMessageV(LogLevel level, const char* tag, const char* format, va_list args)
{
    // Counted before the filter, so a warning hidden by the Silent level still raises the count.
    if (level >= LogLevel::Warning)
        ++problemCount;
    if (level < currentLevel.load() || level == LogLevel::Silent)
        return;
    // One fprintf per line so that lines from two threads do not interleave.
    char text[1024];
    // Text past 1023 bytes is cut off, still ending in a zero byte.
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "[%s] %s: %s\n", levelName(level), tag, text);
}

void logMessage(LogLevel level, const char* tag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logMessageV(level, tag, format, args);
    va_end(args);
}

} // namespace engine
