#pragma once
// The desktop executable's command line: a table of options, each a row with its name, the name
// of its value (none for a switch), a help line, and the function that stores the value into
// Options. A new option is one new field in Options and one new row in the table
// (CommandLine.cpp); usage and error messages follow from the table.
//
// Forms accepted: "--name value" and "--name=value". An unknown option, a missing or bad value, or
// a stray argument is an error: the message names it, and main exits with status 2.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop
{

struct Options
{
    bool help = false;
    bool version = false;
    bool headless = false;
    bool verbose = false;
    std::optional<uint64_t> frames; // quit after this many frames
    std::optional<uint32_t> seed;   // seed of the shared random generator
    std::string dataDir;            // the writable path ("" = default)
    std::string screenshot;         // save the last frame here ("" = none)
    bool gallery = false;           // show every sprite-sheet frame with its name instead of the game
    bool playTest = false;          // a plain scene holding the gameplay layer, to play the board by hand
    std::string javaClassPath;      // start a Java VM with this class path ("" = no Java side)
    int windowWidth = 0;            // output size of a headless run in pixels (0 = default)
    int windowHeight = 0;
    std::string script;     // play the commands of this file (headless; "" = none)
    std::string trace;      // write the game's events here as JSON lines ("" = none)
    bool traceConsole = false; // also print each event to the standard output ("tilvane-trace " + JSON)
    bool drawAll = false;   // a headless run draws every frame, not only those someone reads
    std::string serviceUrl; // the promotion service base URL, http or https ("" = built in)
    uint64_t autoplay = 0;  // the built-in player plays this many games, then quits (0 = off)
};

struct OptionRow
{
    const char* name;      // without the leading "--"
    const char* valueName; // nullptr for a switch
    const char* help;
    // Stores `value` (empty for a switch); false with `error` set when the value is bad.
    bool (*apply)(Options& options, const std::string& value, std::string& error);
};

// The option table, in the order --help lists it.
const std::vector<OptionRow>& optionTable();

enum class ParseResult
{
    Ok,
    Error,
};

// Parses argv[1..argc-1] into `options`. On Error, `error` holds a one-line message.
ParseResult parseCommandLine(int argc, const char* const* argv, Options& options, std::string& error);

// The --help text, built from the table.
std::string usageText(const std::string& programName);

// Strict unsigned number: digits only, no sign, no blanks, at most `max`. Used by value parsers.
bool parseUnsigned(const std::string& text, uint64_t max, uint64_t& out);

} // namespace desktop
