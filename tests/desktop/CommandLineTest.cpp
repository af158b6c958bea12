// The executable's command line and headless run, through the built binary itself.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts the built executable as a child process and judges it from outside, by its exit status,
// the text it prints and the files it leaves. Each test gets a fresh temporary folder from the
// fixture, and `run` sends the child's stdout and stderr to files there, waits for it to end and
// returns both texts with the status. The cases cover a headless run with its screenshot, the help
// and version texts, rejected arguments and a trace path that cannot be opened. The child inherits
// this process's environment through `environ`.
extern char** environ;

namespace
{

// A process that could not be spawned also keeps the -1, so checks against 0 or 2 fail for it too.
struct RunResult
{
    int status = -1; // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Binary mode keeps the PNG's bytes unchanged. A file that cannot be opened reads as an empty
// string, with no error of its own.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CommandLineTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/tilvane-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
    }

    // Blocks until the child exits, with no timeout. A test may call it several times: both output
    // files are truncated at each spawn, so a result holds the text of its own run only.
    RunResult run(const std::vector<std::string>& args)
    {
        const std::string outPath = dir + "/stdout";
        const std::string errPath = dir + "/stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> all{TILVANE_EXE};
        all.insert(all.end(), args.begin(), args.end());
        // These pointers refer to the strings inside `all`, which must not be changed or destroyed
        // before the spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        RunResult result;
        if (posix_spawn(&pid, TILVANE_EXE, &actions, nullptr, argv.data(), environ) == 0)
        {
            int status = 0;
            waitpid(pid, &status, 0);
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        result.out = slurp(outPath);
        result.err = slurp(errPath);
        return result;
    }

    std::string dir;
};

TEST_F(CommandLineTest, HeadlessTenSecondsOfGameTimeEndsCleanly)
{
    const std::string shot = dir + "/shot.png";
    const RunResult r = run({"--headless", "--frames", "600", "--seed", "7", "--data-dir", dir + "/data",
                             "--screenshot", shot, "--window", "90x160", "--verbose"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Exactly the frames asked for, each one frame interval of game time; --verbose shows the line.
    EXPECT_NE(r.err.find("after 600 frames (10.000 s of game time)"), std::string::npos) << r.err;
    // At 60 frames a second, 3 frames make 3 / 60 = 0.050 s.
    const RunResult shortRun = run({"--headless", "--frames", "3", "--data-dir", dir + "/data", "--verbose"});
    EXPECT_NE(shortRun.err.find("after 3 frames (0.050 s of game time)"), std::string::npos) << shortRun.err;
    const RunResult quiet = run({"--headless", "--frames", "3", "--data-dir", dir + "/data"});
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("[debug]"), std::string::npos) << quiet.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/data"));
    ASSERT_TRUE(std::filesystem::exists(shot));
    const std::string png = slurp(shot);
    // The size fields end at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type, then 4
    // each for width and height. Asserting first keeps the reads below in bounds.
    ASSERT_GT(png.size(), 24u);
    // Byte 0 of the signature is not a letter, so the comparison starts at byte 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Width and height of the header chunk, big-endian: the --window size.
    auto be32 = [&](size_t at) {
        // Without the casts a byte above 127 could be negative where char is signed: the height's
        // 160 would read as -96.
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 90);
    EXPECT_EQ(be32(20), 160);
}

TEST_F(CommandLineTest, HelpAndVersionExitZero)
{
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--headless", "--frames", "--seed", "--data-dir", "--verbose", "--version", "--trace",
                               "--draw-all", "--service-url"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const RunResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(version.out.rfind("tilvane ", 0), 0u);
}

TEST_F(CommandLineTest, UnknownOptionsAndBadValuesExitTwoWithAMessage)
{
    struct Case
    {
        std::vector<std::string> args;
        // Text that stderr must contain: the offending value in some cases, the option's name in
        // others.
        const char* mentions;
    };
    // 4294967296 is 2^32, one more than 32 unsigned bits can hold.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames"},
        {{"--frames", "abc"}, "abc"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-5"}, "-5"},
        {{"--seed", "4294967296"}, "4294967296"},
        {{"--seed=12x"}, "12x"},
        {{"--headless=yes"}, "--headless"},
        {{"stray"}, "stray"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--window", "405"}, "405"},
        {{"--window", "8x720"}, "8x720"},
        {{"--trace", ""}, "--trace"},
        // The promotion service is reached over http or https only, at a base the paths extend.
        {{"--service-url", "ftp://127.0.0.1/web-service"}, "ftp://127.0.0.1/web-service"},
        {{"--service-url", "file:///etc/passwd"}, "file:///etc/passwd"},
        {{"--service-url", "127.0.0.1:8765/web-service"}, "127.0.0.1:8765"},
        {{"--service-url", "http://"}, "--service-url"},
        {{"--service-url", "https:///web-service"}, "https:///web-service"},
        {{"--service-url", "http://h/x?token=1"}, "--service-url"},
        {{"--service-url", "http://h/a b"}, "--service-url"},
        {{"--service-url", ""}, "--service-url"},
    };
    for (const Case& c : cases)
    {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
}

TEST_F(CommandLineTest, ATraceFileThatCannotBeWrittenStopsTheRunBeforeItStarts)
{
    // Nothing creates `no-such-folder`, so the trace file has no directory to be opened in.
    const RunResult r = run(
        {"--headless", "--frames", "3", "--data-dir", dir + "/data", "--trace", dir + "/no-such-folder/trace.jsonl"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(dir + "/no-such-folder/trace.jsonl"), std::string::npos) << r.err;
}

} // namespace
