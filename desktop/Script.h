#pragma once
// The reader of `--script FILE`: one command a line, read into a list before the run starts so a
// line that does not parse stops the run before its first frame (exit status 2, line named).
//
// Commands (positions in design units, origin bottom left, y up; times in seconds):
//   wait S | settle [S] | tap X Y | press X Y [F] | move X Y [F] | release X Y [F] | cancel [F]
//   drag X1 Y1 X2 Y2 [S] | key back | background | foreground | resize W H | screenshot FILE |
//   quit | crash
// '#' starts a comment anywhere on a line; blank lines are skipped; words are separated by blanks
// (spaces or tabs). Numbers are plain decimals ("12", "-3.5", "1e2"), never nan or infinite; times
// are not negative; a finger is a whole number from 0 to MAX_FINGER. A command takes exactly its
// arguments: a missing or an extra word is an error. Pure: no engine, no files but loadScript's.

#include <string>
#include <string_view>
#include <vector>

namespace desktop
{

struct ScriptCommand
{
    enum class Kind
    {
        Wait,       // seconds
        Settle,     // seconds: at most this much real time
        Tap,        // x, y
        Press,      // x, y, finger
        Move,       // x, y, finger
        Release,    // x, y, finger
        Cancel,     // finger
        Drag,       // x, y to toX, toY over seconds
        KeyBack,    //
        Background, //
        Foreground, //
        Resize,     // width, height: the output's new size in pixels
        Screenshot, // file
        Quit,       //
        Crash,      //
    };

    Kind kind = Kind::Quit;
    int line = 0; // 1-based line of the script it was read from
    float x = 0.0f;
    float y = 0.0f;
    float toX = 0.0f;
    float toY = 0.0f;
    double seconds = 0.0;
    int finger = 0;
    int width = 0;
    int height = 0;
    std::string file; // as written: relative to the working directory unless absolute

    bool operator==(const ScriptCommand&) const = default;
};

struct ScriptError
{
    int line = 0;        // 1-based; 0 when the script could not be read at all
    std::string message; // one line, naming the offending word
};

inline constexpr int MAX_FINGER = 9;
// The output sizes `resize` takes, as --window does.
inline constexpr int MIN_OUTPUT_PIXELS = 16;
inline constexpr int MAX_OUTPUT_PIXELS = 8192;
inline constexpr double DEFAULT_SETTLE_SECONDS = 10.0;
inline constexpr double DEFAULT_DRAG_SECONDS = 0.3;

// Reads `text` (a whole script) into `commands`, in order. Returns false at the first line that
// does not parse, with `error` set; `commands` then holds the commands before that line.
bool parseScript(std::string_view text, std::vector<ScriptCommand>& commands, ScriptError& error);

// parseScript() on the file at `path`. A file that cannot be read is an error of line 0.
bool loadScript(const std::string& path, std::vector<ScriptCommand>& commands, ScriptError& error);

// "FILE: line N: message" (or "FILE: message" for line 0): the text of the exit-2 message.
std::string describeScriptError(const std::string& path, const ScriptError& error);

} // namespace desktop
