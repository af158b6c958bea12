// The --script reader: every command of the contract, its defaults, and the line-numbered error
// for each way a line can be wrong.

#include "desktop/Script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using desktop::ScriptCommand;
using Kind = ScriptCommand::Kind;

ScriptCommand make(Kind kind)
{
    ScriptCommand command;
    command.kind = kind;
    command.line = 1;
    return command;
}

// For the commands that carry a point. Finger 0 is the default here because a line such as "press
// 10 20", which names no finger, is expected to read as finger 0.
ScriptCommand at(Kind kind, float x, float y, int finger = 0)
{
    ScriptCommand command = make(kind);
    command.x = x;
    command.y = y;
    command.finger = finger;
    return command;
}

ScriptCommand timed(Kind kind, double seconds)
{
    ScriptCommand command = make(kind);
    command.seconds = seconds;
    return command;
}

// Goes through at(), so the start point lands in x and y and the finger stays 0; the end point has
// fields of its own.
ScriptCommand drag(float x, float y, float toX, float toY, double seconds)
{
    ScriptCommand command = at(Kind::Drag, x, y);
    command.toX = toX;
    command.toY = toY;
    command.seconds = seconds;
    return command;
}

// For cancel, which takes a finger but no point: x and y keep whatever a fresh ScriptCommand
// holds.
ScriptCommand withFinger(Kind kind, int finger)
{
    ScriptCommand command = make(kind);
    command.finger = finger;
    return command;
}

ScriptCommand resized(int width, int height)
{
    ScriptCommand command = make(Kind::Resize);
    command.width = width;
    command.height = height;
    return command;
}

ScriptCommand shot(const std::string& file)
{
    ScriptCommand command = make(Kind::Screenshot);
    command.file = file;
    return command;
}

TEST(ScriptTest, EveryCommandReadsWithItsValuesAndDefaults)
{
    struct Case
    {
        const char* line;
        ScriptCommand expected;
    };
    // The defaults of settle and drag are compared with the constants of the desktop namespace, so
    // changing a constant needs no edit here. Limits are tried from the inside: finger 9, and 16
    // and 8192 pixels, must be accepted.
    const Case cases[] = {
        {"wait 1.5", timed(Kind::Wait, 1.5)},
        {"wait 0", timed(Kind::Wait, 0.0)},
        {"settle", timed(Kind::Settle, desktop::DEFAULT_SETTLE_SECONDS)},
        {"settle 2", timed(Kind::Settle, 2.0)},
        {"tap 320 568", at(Kind::Tap, 320.0f, 568.0f)},
        {"tap -4.25 1e2", at(Kind::Tap, -4.25f, 100.0f)},
        {"press 10 20", at(Kind::Press, 10.0f, 20.0f)},
        {"press 10 20 1", at(Kind::Press, 10.0f, 20.0f, 1)},
        {"move 11.5 21 1", at(Kind::Move, 11.5f, 21.0f, 1)},
        {"release 12 22", at(Kind::Release, 12.0f, 22.0f)},
        {"release 12 22 9", at(Kind::Release, 12.0f, 22.0f, 9)},
        {"cancel", withFinger(Kind::Cancel, 0)},
        {"cancel 1", withFinger(Kind::Cancel, 1)},
        {"drag 100 200 300 400", drag(100.0f, 200.0f, 300.0f, 400.0f, desktop::DEFAULT_DRAG_SECONDS)},
        {"drag 100 200 300 400 1.25", drag(100.0f, 200.0f, 300.0f, 400.0f, 1.25)},
        {"key back", make(Kind::KeyBack)},
        {"background", make(Kind::Background)},
        {"foreground", make(Kind::Foreground)},
        {"resize 720 405", resized(720, 405)},
        {"resize 16 8192", resized(16, 8192)},
        {"screenshot out/menu.png", shot("out/menu.png")},
        {"quit", make(Kind::Quit)},
        {"crash", make(Kind::Crash)},
        // Blanks of any kind and width, a comment after the command, a CRLF ending.
        {"\t tap\t320   568 \t", at(Kind::Tap, 320.0f, 568.0f)},
        {"tap 320 568 # the play button", at(Kind::Tap, 320.0f, 568.0f)},
        {"wait 2#no blank before the comment", timed(Kind::Wait, 2.0)},
        {"quit\r", make(Kind::Quit)},
    };
    for (const Case& c : cases)
    {
        std::vector<ScriptCommand> commands;
        desktop::ScriptError error;
        // Must be an ASSERT, like the size check after it: commands[0] is read below and would be
        // out of range if the line gave no command.
        ASSERT_TRUE(desktop::parseScript(c.line, commands, error)) << c.line << ": " << error.message;
        ASSERT_EQ(commands.size(), 1u) << c.line;
        EXPECT_EQ(commands[0], c.expected) << c.line;
    }
}

// Covers the message as well as the failure: a rejected line has to quote the offending word or
// show the usage of its command.
TEST(ScriptTest, BadLinesNameTheirLineAndTheWordAtFault)
{
    struct Case
    {
        const char* line;
        const char* mentions; // a part of the message that shows what is wrong
    };
    // Holds the other side of the limits accepted above: finger 10, and 15 and 8193 pixels. 1e39
    // is well formed but larger than a float can hold (about 3.4e38), and nan and inf are refused
    // although common number parsers take them.
    const Case cases[] = {
        {"tapp 1 2", "unknown command 'tapp'"},
        {"Tap 1 2", "unknown command 'Tap'"},
        {"wait", "missing values (wait S)"},
        {"wait 1 2", "too many values, from '2' on"},
        {"wait -1", "'-1' is not a time"},
        {"wait 1e7", "'1e7' is not a time"},
        {"wait abc", "'abc' is not a time"},
        {"wait nan", "'nan' is not a time"},
        {"settle inf", "'inf' is not a time"},
        {"settle 1 2", "too many values"},
        {"tap 1", "missing values (tap X Y)"},
        {"tap 1 2 3", "too many values, from '3' on"},
        {"tap 1 y", "'y' is not a number"},
        {"tap +1 2", "'+1' is not a number"},
        {"tap 0x10 2", "'0x10' is not a number"},
        {"tap 1,5 2", "'1,5' is not a number"},
        {"tap 1e39 2", "'1e39' is not a number"},
        {"tap -inf 2", "'-inf' is not a number"},
        {"press 1 2 10", "finger '10' is not a whole number from 0 to 9"},
        {"move 1 2 -1", "finger '-1'"},
        {"release 1 2 1.5", "finger '1.5'"},
        {"release 1 2 0 0", "too many values"},
        {"cancel x", "finger 'x'"},
        {"drag 1 2 3", "missing values (drag X1 Y1 X2 Y2 [S])"},
        {"drag 1 2 3 4 -0.1", "'-0.1' is not a time"},
        {"drag 1 2 3 4 0.3 5", "too many values, from '5' on"},
        {"key", "missing values (key back)"},
        {"key home", "unknown key 'home'"},
        {"key back now", "too many values"},
        {"background 1", "too many values, from '1' on (background)"},
        {"resize 720", "missing values (resize W H)"},
        {"resize 720 405 1", "too many values, from '1' on"},
        {"resize 15 720", "'15' is not a whole number of pixels from 16 to 8192"},
        {"resize 720 8193", "'8193' is not a whole number of pixels"},
        {"resize 720.5 405", "'720.5' is not a whole number of pixels"},
        {"resize -720 405", "'-720' is not a whole number of pixels"},
        {"screenshot", "missing values (screenshot FILE)"},
        {"screenshot a b", "too many values, from 'b' on"},
        {"quit now", "too many values"},
    };
    for (const Case& c : cases)
    {
        // Two good lines and a comment before it: the error names line 4.
        const std::string script = std::string("wait 1\n# a comment\ntap 1 2 # ok\n") + c.line + "\nquit\n";
        std::vector<ScriptCommand> commands;
        desktop::ScriptError error;
        // EXPECT rather than ASSERT lets the loop go on, so one run reports each failing line of
        // the table.
        EXPECT_FALSE(desktop::parseScript(script, commands, error)) << c.line;
        EXPECT_EQ(error.line, 4) << c.line;
        EXPECT_NE(error.message.find(c.mentions), std::string::npos) << c.line << " gave: " << error.message;
        // rfind with position 0 can match at the very start only, which makes this a "begins with"
        // check. The file name is just text for the message; no s.txt is opened.
        EXPECT_EQ(desktop::describeScriptError("s.txt", error).rfind("s.txt: line 4: ", 0), 0u);
    }
}

TEST(ScriptTest, CommentsAndBlankLinesAreSkippedButCounted)
{
    const std::string script = "\xEF\xBB\xBF# a whole game\n"
                               "\n"
                               "   \t\n"
                               "tap 1 2\r\n"
                               "# tap 3 4\n"
                               "wait 0.5 # half a second\n"
                               "quit"; // no newline at the end
    std::vector<ScriptCommand> commands;
    desktop::ScriptError error;
    ASSERT_TRUE(desktop::parseScript(script, commands, error)) << error.message;
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].kind, Kind::Tap);
    EXPECT_EQ(commands[0].line, 4);
    EXPECT_EQ(commands[1].kind, Kind::Wait);
    EXPECT_EQ(commands[1].line, 6);
    EXPECT_EQ(commands[2].kind, Kind::Quit);
    EXPECT_EQ(commands[2].line, 7);

    // The vector still holds the three commands from above, so this also checks that parsing
    // replaces old contents instead of adding to them.
    EXPECT_TRUE(desktop::parseScript("", commands, error));
    EXPECT_TRUE(commands.empty());
    // The explicit length carries the zero byte into the text; building the string from the bare
    // literal would stop at it.
    EXPECT_FALSE(desktop::parseScript(std::string("quit\nta\0p 1 2\n", 13), commands, error));
    EXPECT_EQ(error.line, 2);
}

TEST(ScriptTest, AFileThatCannotBeReadIsAnErrorOfNoLine)
{
    // A writable array, since mkdtemp replaces the X characters in place with the name of the
    // folder it creates.
    char pattern[] = "/tmp/tilvane-script-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::vector<ScriptCommand> commands;
    desktop::ScriptError error;
    EXPECT_FALSE(desktop::loadScript(dir + "/missing.txt", commands, error));
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(desktop::describeScriptError(dir + "/missing.txt", error),
              dir + "/missing.txt: cannot open the script: No such file or directory");
    EXPECT_FALSE(desktop::loadScript(dir, commands, error)); // a folder opens, but does not read
    EXPECT_EQ(error.line, 0);

    const std::string path = dir + "/play.txt";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("tap 320 568\nwait 1\ndrag 1 2 3 4\n", file);
    // Closing flushes the buffered text, so loadScript finds all three lines in the file.
    std::fclose(file);
    ASSERT_TRUE(desktop::loadScript(path, commands, error)) << error.message;
    EXPECT_EQ(commands.size(), 3u);
    std::filesystem::remove_all(dir);
}

} // namespace
