#pragma once
// The engine log: one line per message on stderr, "[level] tag: text".
// Debug lines are shown only with setLogLevel(Debug) (the desktop's --verbose).

#include <cstdarg>
#include <string>

namespace engine
{

enum class LogLevel
{
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
    Silent = 4, // nothing is written (tests keep the log quiet this way)
};

void setLogLevel(LogLevel level);
LogLevel getLogLevel();

// printf-style; `tag` names the subsystem ("FILES", "STORE", "AUDIO"...).
void logMessage(LogLevel level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
void logMessageV(LogLevel level, const char* tag, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

// Counts every line written at Warning or above since start (tests use it to see that a failure
// was reported once, without parsing stderr).
unsigned getLoggedProblemCount();

// True the first time `subject` is passed in this process, false after; any thread. For problems
// that would otherwise repeat on every use (a missing picture or sound is asked for by every cell or
// every drop): the first report is a warning, the later ones go to the debug log.
bool isFirstReport(const std::string& subject);

} // namespace engine

#define ENGINE_LOG_DEBUG(tag, ...) ::engine::logMessage(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define ENGINE_LOG_INFO(tag, ...) ::engine::logMessage(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define ENGINE_LOG_WARN(tag, ...) ::engine::logMessage(::engine::LogLevel::Warning, tag, __VA_ARGS__)
#define ENGINE_LOG_ERROR(tag, ...) ::engine::logMessage(::engine::LogLevel::Error, tag, __VA_ARGS__)
