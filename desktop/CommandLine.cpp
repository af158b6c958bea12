/*
 * Turns the program's arguments into a filled Options, driven by one table of rows that each hold
 * a name, an optional value name, a help text and a setter. The parser splits an argument into
 * name and value, looks up the row and calls its setter, which checks the value and either stores
 * it or writes the error text. The help text is built from the same table, so a new option needs a
 * setter and a row but no change to the parser. Parsing stops at the first error, and whatever
 * earlier arguments stored stays in the Options.
 */
#include "desktop/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

namespace desktop
{

// Accepts plain decimal digits only and writes `out` only on success, so a caller's variable keeps
// its value after a refusal.
bool parseUnsigned(const std::string& text, uint64_t max, uint64_t& out)
{
    // 20 digits are enough for the largest 64-bit value, 18446744073709551615. Leading zeros count
    // towards the limit.
    if (text.empty() || text.size() > 20)
        return false;
    // strtoull by itself would skip leading blanks, take a sign (wrapping "-1" to a huge number)
    // and stop quietly at trailing text, so everything but digits is refused first.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // strtoull sets errno on overflow but never clears it; without the reset an old ERANGE would
    // refuse a good number.
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    // A 20-digit text such as 99999999999999999999 still overflows and comes back as the largest
    // value. The ERANGE test is what catches that when `max` is itself the largest value.
    if (errno == ERANGE || v > max)
        return false;
    out = v;
    return true;
}

namespace
{

// Setters of options without a value ignore the last two parameters; they share the signature so
// that one table can hold every setter.
bool setHelp(Options& o, const std::string&, std::string&)
{
    o.help = true;
    return true;
}

bool setVersion(Options& o, const std::string&, std::string&)
{
    o.version = true;
    return true;
}

bool setHeadless(Options& o, const std::string&, std::string&)
{
    o.headless = true;
    return true;
}

bool setVerbose(Options& o, const std::string&, std::string&)
{
    o.verbose = true;
    return true;
}

// Zero is refused along with malformed numbers. The upper bound is repeated as text in the
// message, so the two must change together.
bool setFrames(Options& o, const std::string& value, std::string& error)
{
    uint64_t n = 0;
    if (!parseUnsigned(value, std::numeric_limits<uint32_t>::max(), n) || n == 0)
    {
        error = "--frames needs a whole number of frames from 1 to 4294967295, not '" + value + "'";
        return false;
    }
    o.frames = n;
    return true;
}

// Unlike the frame and game counts, 0 is a valid seed.
bool setSeed(Options& o, const std::string& value, std::string& error)
{
    uint64_t n = 0;
    if (!parseUnsigned(value, std::numeric_limits<uint32_t>::max(), n))
    {
        error = "--seed needs a whole number from 0 to 4294967295, not '" + value + "'";
        return false;
    }
    // The cast loses nothing, since the parse was bounded by the 32-bit maximum.
    o.seed = static_cast<uint32_t>(n);
    return true;
}

bool setDataDir(Options& o, const std::string& value, std::string& error)
{
    // Both "--data-dir=" and an empty separate argument arrive here as an empty value; the parser
    // itself lets them through.
    if (value.empty())
    {
        error = "--data-dir needs a folder";
        return false;
    }
    o.dataDir = value;
    return true;
}

bool setGallery(Options& o, const std::string&, std::string&)
{
    o.gallery = true;
    return true;
}

bool setPlayTest(Options& o, const std::string&, std::string&)
{
    o.playTest = true;
    return true;
}

bool setScreenshot(Options& o, const std::string& value, std::string& error)
{
    if (value.empty())
    {
        error = "--screenshot needs a file name";
        return false;
    }
    o.screenshot = value;
    return true;
}

// The path is stored whole: it is neither split at ':' nor looked up on disk.
bool setJavaClassPath(Options& o, const std::string& value, std::string& error)
{
    if (value.empty())
    {
        error = "--java-classpath needs a class path (a jar or folder, ':'-separated)";
        return false;
    }
    o.javaClassPath = value;
    return true;
}

bool setWindow(Options& o, const std::string& value, std::string& error)
{
    constexpr uint64_t kSmallest = 16;
    constexpr uint64_t kLargest = 8192;
    const size_t x = value.find('x');
    uint64_t w = 0;
    uint64_t h = 0;
    // Splits at the first lower-case 'x': "405x720" gives 405 and 720, while "405x720x2" fails
    // because "720x2" is not all digits. An empty half fails in parseUnsigned. The missing-'x'
    // test must stay first, as the later operands use the position.
    if (x == std::string::npos || !parseUnsigned(value.substr(0, x), kLargest, w) ||
        !parseUnsigned(value.substr(x + 1), kLargest, h) || w < kSmallest || h < kSmallest)
    {
        error = "--window needs WIDTHxHEIGHT in pixels, each from 16 to 8192, not '" + value + "'";
        return false;
    }
    o.windowWidth = static_cast<int>(w);
    o.windowHeight = static_cast<int>(h);
    return true;
}

bool setScript(Options& o, const std::string& value, std::string& error)
{
    if (value.empty())
    {
        error = "--script needs a file name";
        return false;
    }
    o.script = value;
    return true;
}

bool setTraceConsole(Options& o, const std::string&, std::string&)
{
    o.traceConsole = true;
    return true;
}

bool setTrace(Options& o, const std::string& value, std::string& error)
{
    if (value.empty())
    {
        error = "--trace needs a file name";
        return false;
    }
    o.trace = value;
    return true;
}

bool setDrawAll(Options& o, const std::string&, std::string&)
{
    o.drawAll = true;
    return true;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    // The cast is needed because tolower is undefined for negative char values.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool setServiceUrl(Options& o, const std::string& value, std::string& error)
{
    // The request paths are appended to it: a base with a query or a fragment would swallow them.
    std::string url = value;
    // Holds the length of the matched prefix, which is also the index where the host starts; 0
    // means neither scheme matched.
    const size_t scheme = startsWithNoCase(url, "http://") ? 7 : startsWithNoCase(url, "https://") ? 8 : 0;
    const bool clean = std::none_of(url.begin(), url.end(),
                                    [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '?' || c == '#'; });
    while (url.size() > scheme && url.back() == '/')
        url.pop_back();
    if (scheme == 0 || !clean || url.size() == scheme || url[scheme] == '/')
    {
        error = "--service-url needs an http:// or https:// address with a host, without blanks, query or "
                "fragment, not '" +
                value + "'";
        return false;
    }
    o.serviceUrl = url;
    return true;
}

bool setAutoplay(Options& o, const std::string& value, std::string& error)
{
    uint64_t n = 0;
    if (!parseUnsigned(value, std::numeric_limits<uint32_t>::max(), n) || n == 0)
    {
        error = "--autoplay needs a whole number of games from 1 to 4294967295, not '" + value + "'";
        return false;
    }
    o.autoplay = n;
    return true;
}

// Names match exactly, case included. The pointer stays valid because the table is a static that
// never changes.
const OptionRow* findRow(const std::string& name)
{
    for (const OptionRow& row : optionTable())
        if (name == row.name)
            return &row;
    return nullptr;
}

} // namespace

// Built once, on the first call. A null value name marks an option that takes no value, and the
// order of the rows is the order of the help text.
const std::vector<OptionRow>& optionTable()
{
    static const std::vector<OptionRow> table = {
        {"help", nullptr, "show this help and exit", setHelp},
        {"version", nullptr, "show the version and exit", setVersion},
        {"headless", nullptr, "run without a window or sound on the virtual clock (600 frames unless --frames)",
         setHeadless},
        {"frames", "N", "quit after N frames", setFrames},
        {"seed", "N", "seed the shared random generator (0 to 4294967295)", setSeed},
        {"data-dir", "DIR", "keep settings and saves in DIR (default: $XDG_DATA_HOME/tilvane/)", setDataDir},
        {"screenshot", "FILE", "save the last frame as a PNG file", setScreenshot},
        {"window", "WxH", "output size of a headless run in pixels (default 405x720)", setWindow},
        {"gallery", nullptr, "show every sprite-sheet frame with its name", setGallery},
        {"play-test", nullptr, "play the board alone (the gameplay layer in a plain scene)", setPlayTest},
        {"verbose", nullptr, "show debug lines in the log", setVerbose},
        {"java-classpath", "PATH", "start a Java VM with this class path and reach the Java side through it",
         setJavaClassPath},
        {"script", "FILE", "play the commands of FILE, one a line, in a headless run; then quit (or go on to --frames)",
         setScript},
        {"trace", "FILE", "write the game's events to FILE as JSON lines, one event a line", setTrace},
        {"trace-console", nullptr, "print each of the game's events to the standard output as 'tilvane-trace ' + JSON",
         setTraceConsole},
        {"draw-all", nullptr, "a headless run draws every frame (by default only those a screenshot reads)",
         setDrawAll},
        {"service-url", "URL", "the promotion service base URL (http:// or https://)", setServiceUrl},
        {"autoplay", "N", "headless: the built-in player plays N classic games from the menu, then quits", setAutoplay},
    };
    return table;
}

// Reads from index 1, past the program name. A repeated option runs its setter again, so the later
// value replaces the earlier one. Help and version only set their flags; the arguments after them
// are still parsed and can still fail.
ParseResult parseCommandLine(int argc, const char* const* argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        // The length test also refuses a bare "--", which has no name after the dashes.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0)
        {
            error = "unexpected argument '" + arg + "'";
            return ParseResult::Error;
        }
        std::string name = arg.substr(2);
        std::string value;
        bool hasInlineValue = false;
        // Only the first '=' splits, so a value may contain more of them. The value is copied out
        // before the name is cut, as the cut discards it.
        if (const size_t eq = name.find('='); eq != std::string::npos)
        {
            value = name.substr(eq + 1);
            name.resize(eq);
            hasInlineValue = true;
        }
        const OptionRow* row = findRow(name);
        if (row == nullptr)
        {
            error = "unknown option '--" + name + "'";
            return ParseResult::Error;
        }
        // An inline value is an error here even when empty: "--verbose=" is refused.
        if (row->valueName == nullptr)
        {
            if (hasInlineValue)
            {
                error = "option '--" + name + "' takes no value";
                return ParseResult::Error;
            }
        }
        else if (!hasInlineValue)
        {
            if (i + 1 >= argc)
            {
                error = "option '--" + name + "' needs a value " + row->valueName;
                return ParseResult::Error;
            }
            // The next argument is taken whatever it looks like: "--trace --verbose" names a trace
            // file "--verbose" and leaves verbose unset.
            value = argv[++i];
        }
        if (!row->apply(options, value, error))
            return ParseResult::Error;
    }
    return ParseResult::Ok;
}

std::string usageText(const std::string& programName)
{
    std::string text = "Usage: " + programName + " [options]\n\nOptions:\n";
    for (const OptionRow& row : optionTable())
    {
        std::string left = std::string("  --") + row.name;
        if (row.valueName != nullptr)
            left += std::string(" ") + row.valueName;
        // Help texts start at column 24: "  --seed N" is 10 characters and gets 14 blanks. A left
        // part of 24 or more gets two blanks instead, so it never runs into its help.
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += "  ";
        text += left + row.help + "\n";
    }
    return text;
}

} // namespace desktop
