/*
 * Turns the text of a script into ScriptCommand values, driven by one table that gives each
 * command its name, argument pattern and usage text. parseScript cuts the text into lines and
 * hands them to parseLine, which drops the comment, finds the table row, checks the word count and
 * lets readArguments fill the command through a LineReader. Words travel as views into the script
 * text, so that text must stay alive and unchanged until parsing is over; a finished command holds
 * copies only. The first failure ends the parse, and its message climbs back through the false
 * returns to the caller, which adds the line number.
 */
#include "desktop/Script.h"

#include "engine/base/NumberText.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace desktop
{
namespace
{

using Kind = ScriptCommand::Kind;

// What follows a command's name. [optional] values are last.
enum class Arguments
{
    None,           //
    Time,           // S
    OptionalTime,   // [S]
    Point,          // X Y
    PointFinger,    // X Y [F]
    OptionalFinger, // [F]
    Line,           // X1 Y1 X2 Y2 [S]
    KeyName,        // back
    File,           // FILE
    PixelSize,      // W H
};

// The usage text is shown to the script's writer: LineReader::fail puts it in parentheses behind
// each message it builds.
struct CommandRow
{
    const char* name;
    Kind kind;
    Arguments arguments;
    const char* usage;
};

// Rows are found by name, not by position, so their order is free. A new command needs its row
// here and, if its arguments follow a new pattern, a case in both arityOf and readArguments.
constexpr std::array<CommandRow, 15> COMMANDS = {{
    {"wait", Kind::Wait, Arguments::Time, "wait S"},
    {"settle", Kind::Settle, Arguments::OptionalTime, "settle [S]"},
    {"tap", Kind::Tap, Arguments::Point, "tap X Y"},
    {"press", Kind::Press, Arguments::PointFinger, "press X Y [F]"},
    {"move", Kind::Move, Arguments::PointFinger, "move X Y [F]"},
    {"release", Kind::Release, Arguments::PointFinger, "release X Y [F]"},
    {"cancel", Kind::Cancel, Arguments::OptionalFinger, "cancel [F]"},
    {"drag", Kind::Drag, Arguments::Line, "drag X1 Y1 X2 Y2 [S]"},
    {"key", Kind::KeyBack, Arguments::KeyName, "key back"},
    {"background", Kind::Background, Arguments::None, "background"},
    {"foreground", Kind::Foreground, Arguments::None, "foreground"},
    {"resize", Kind::Resize, Arguments::PixelSize, "resize W H"},
    {"screenshot", Kind::Screenshot, Arguments::File, "screenshot FILE"},
    {"quit", Kind::Quit, Arguments::None, "quit"},
    {"crash", Kind::Crash, Arguments::None, "crash"},
}};
// Relies on Crash being the last enumerator: its value 14 plus 1 gives the 15 rows. A kind added
// after it would escape this check.
static_assert(COMMANDS.size() == static_cast<size_t>(Kind::Crash) + 1, "one row per command kind");

// Past this a wait would not end within any run (a million seconds is 60 million frames).
constexpr double LONGEST_TIME = 1e6;

// The (min, max) word counts after the name, by argument pattern.
struct Arity
{
    size_t least;
    size_t most;
};

// These counts guard the indexes readArguments uses: a pattern that reads word 3 must have a least
// of 4 or more, because LineReader does not check its indexes.
Arity arityOf(Arguments arguments)
{
    switch (arguments)
    {
    case Arguments::None:
        return {0, 0};
    case Arguments::Time:
    case Arguments::KeyName:
    case Arguments::File:
        return {1, 1};
    case Arguments::OptionalTime:
    case Arguments::OptionalFinger:
        return {0, 1};
    case Arguments::Point:
    case Arguments::PixelSize:
        return {2, 2};
    case Arguments::PointFinger:
        return {2, 3};
    case Arguments::Line:
        return {4, 5};
    }
    return {0, 0};
}

// The '\r' lets files with CRLF line ends parse, since lines are cut at '\n' alone and would
// otherwise keep it on their last word.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<std::string_view> splitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        // Blanks at the end of the line leave i equal to start; without this test they would add
        // an empty word and upset the count.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A plain decimal number: from_chars takes no sign '+', no blanks and no hex here; it does take
// "nan" and "inf", which are refused after.
std::optional<double> parseNumber(std::string_view word)
{
    double value = 0.0;
    if (!engine::parseDouble(word, value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "'word'". Built by appending: GCC 12 sees a false overlap (-Wrestrict) in "'" + std::string.
std::string quoted(std::string_view word)
{
    std::string text;
    text.reserve(word.size() + 2);
    text.push_back('\'');
    text.append(word);
    text.push_back('\'');
    return text;
}

// Reads one command's words by index and turns them into values. Each reader writes its output
// only on success, so a default already stored there survives a failure. An index must be below
// count(). The row and the message are held by reference and must outlive the reader.
class LineReader
{
  public:
    LineReader(const CommandRow& row, std::vector<std::string_view> words, std::string& message)
        : row_(row), words_(std::move(words)), message_(message)
    {
    }

    size_t count() const
    {
        return words_.size();
    }

    bool coordinate(size_t index, float& out)
    {
        // "1e39" is a finite double but lies beyond a float's largest value, about 3.4e38, so it
        // is refused although parseNumber accepts it.
        const std::optional<double> value = parseNumber(words_[index]);
        // A float's range: beyond it the position would become infinite.
        if (!value || !std::isfinite(static_cast<float>(*value)))
            return fail(quoted(words_[index]) + " is not a number");
        out = static_cast<float>(*value);
        return true;
    }

    bool time(size_t index, double& out)
    {
        const std::optional<double> value = parseNumber(words_[index]);
        if (!value || *value < 0.0 || *value > LONGEST_TIME)
            return fail(quoted(words_[index]) + " is not a time in seconds from 0 to 1000000");
        out = *value;
        return true;
    }

    bool finger(size_t index, int& out)
    {
        const std::string_view word = words_[index];
        int value = -1;
        const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
        // from_chars stops at the first character that does not fit: "2x" yields 2 with `end` at
        // the x, so the whole word must be used up. A number too large for an int comes back
        // through `status`.
        if (status != std::errc() || end != word.data() + word.size() || value < 0 || value > MAX_FINGER)
            return fail("finger " + quoted(word) + " is not a whole number from 0 to " + std::to_string(MAX_FINGER));
        out = value;
        return true;
    }

    bool pixels(size_t index, int& out)
    {
        const std::string_view word = words_[index];
        int value = 0;
        const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (status != std::errc() || end != word.data() + word.size() || value < MIN_OUTPUT_PIXELS ||
            value > MAX_OUTPUT_PIXELS)
            return fail(quoted(word) + " is not a whole number of pixels from " + std::to_string(MIN_OUTPUT_PIXELS) +
                        " to " + std::to_string(MAX_OUTPUT_PIXELS));
        out = value;
        return true;
    }

    std::string_view word(size_t index) const
    {
        return words_[index];
    }

    // Returns false so that callers can report and leave in one statement. "resize 10 600" gives:
    // '10' is not a whole number of pixels from 16 to 8192 (resize W H).
    bool fail(const std::string& what)
    {
        message_ = what + " (" + row_.usage + ")";
        return false;
    }

  private:
    const CommandRow& row_;
    std::vector<std::string_view> words_; // after the command's name
    std::string& message_;
};

// Expects the word count to have passed the arity check. The && chains read from left to right and
// stop at the first bad word, so the message names that one.
bool readArguments(const CommandRow& row, LineReader& reader, ScriptCommand& command)
{
    const size_t count = reader.count();
    switch (row.arguments)
    {
    case Arguments::None:
        return true;
    case Arguments::Time:
        return reader.time(0, command.seconds);
    case Arguments::OptionalTime:
        // The default goes in first and is overwritten only if the optional word is there:
        // "settle" keeps 10 seconds, "settle 2" gets 2.
        command.seconds = DEFAULT_SETTLE_SECONDS;
        return count == 0 || reader.time(0, command.seconds);
    case Arguments::Point:
        return reader.coordinate(0, command.x) && reader.coordinate(1, command.y);
    case Arguments::PointFinger:
        // Without a third word the finger stays 0, the value of a fresh ScriptCommand.
        return reader.coordinate(0, command.x) && reader.coordinate(1, command.y) &&
               (count == 2 || reader.finger(2, command.finger));
    case Arguments::OptionalFinger:
        return count == 0 || reader.finger(0, command.finger);
    case Arguments::Line:
        command.seconds = DEFAULT_DRAG_SECONDS;
        return reader.coordinate(0, command.x) && reader.coordinate(1, command.y) &&
               reader.coordinate(2, command.toX) && reader.coordinate(3, command.toY) &&
               (count == 4 || reader.time(4, command.seconds));
    case Arguments::KeyName:
        if (reader.word(0) != "back")
            return reader.fail("unknown key " + quoted(reader.word(0)));
        return true;
    case Arguments::File:
        // Copied, because the word is a view into text that loadScript frees on return. Being a
        // single word, a file name can hold neither blanks nor '#'.
        command.file = std::string(reader.word(0));
        return true;
    case Arguments::PixelSize:
        return reader.pixels(0, command.width) && reader.pixels(1, command.height);
    }
    return false;
}

// One line without its comment; false with `message` set when it does not parse. `empty` tells
// that the line holds no command at all.
bool parseLine(std::string_view line, ScriptCommand& command, bool& empty, std::string& message)
{
    // Cut before the split, so a '#' needs no blank in front of it: "wait 1#x" reads as "wait 1".
    if (const size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    std::vector<std::string_view> words = splitWords(line);
    empty = words.empty();
    if (empty)
        return true;
    const std::string_view name = words.front();
    const CommandRow* row = nullptr;
    for (const CommandRow& candidate : COMMANDS)
        if (name == candidate.name)
            row = &candidate;
    if (row == nullptr)
    {
        message = "unknown command " + quoted(name);
        return false;
    }
    // With the name gone, index 0 is the first argument, as arityOf and readArguments count them.
    words.erase(words.begin());
    const Arity arity = arityOf(row->arguments);
    LineReader reader(*row, std::move(words), message);
    if (reader.count() < arity.least)
        return reader.fail("missing values");
    // The largest allowed count is also the index of the first surplus word: "tap 1 2 3" allows 2,
    // and word(2) is the '3' to name.
    if (reader.count() > arity.most)
        return reader.fail("too many values, from " + quoted(reader.word(arity.most)) + " on");
    command = ScriptCommand{};
    command.kind = row->kind;
    return readArguments(*row, reader, command);
}

} // namespace

bool parseScript(std::string_view text, std::vector<ScriptCommand>& commands, ScriptError& error)
{
    commands.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") // an editor's UTF-8 mark
        text.remove_prefix(3);
    int number = 0;
    while (!text.empty())
    {
        // Counted before anything can skip the line, so blank and comment lines keep the numbers
        // in step with an editor's.
        ++number;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Tested on the whole line, comment included. A NUL inside a file name would end it early
        // wherever it is used as a C string.
        if (line.find('\0') != std::string_view::npos)
        {
            error = {number, "the line holds a NUL byte"};
            return false;
        }
        ScriptCommand command;
        bool empty = false;
        std::string message;
        if (!parseLine(line, command, empty, message))
        {
            error = {number, message};
            return false;
        }
        if (empty)
            continue;
        command.line = number;
        commands.push_back(std::move(command));
    }
    return true;
}

bool loadScript(const std::string& path, std::vector<ScriptCommand>& commands, ScriptError& error)
{
    commands.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        error = {0, std::string("cannot open the script: ") + std::strerror(errno)};
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may set errno itself.
    const int readError = errno;
    std::fclose(file);
    if (failed)
    {
        error = {0, std::string("cannot read the script: ") + std::strerror(readError)};
        return false;
    }
    return parseScript(text, commands, error);
}

std::string describeScriptError(const std::string& path, const ScriptError& error)
{
    if (error.line == 0)
        return path + ": " + error.message;
    return path + ": line " + std::to_string(error.line) + ": " + error.message;
}

} // namespace desktop
