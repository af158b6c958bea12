// Two games on one data folder: the second start says so in one line and exits 1, changing
// nothing; the first plays on; a start after the first was killed runs normally.

#include "engine/io/FileUtils.h"
#include "engine/io/KeyValueStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// posix_spawn takes the environment as an argument; handing over this one gives the started game
// the same variables as the test.
extern char** environ;

namespace fs = std::filesystem;

namespace
{

// A file that does not exist reads as an empty string, not as an error. startFirst() relies on
// this when it polls for the lock file before the game has created it.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of the folder with its content.
std::map<std::string, std::string> snapshot(const fs::path& dir)
{
    // Keyed by the path relative to the folder, so two snapshots are equal only when the same
    // files exist with the same bytes. Folders themselves are not recorded.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir).string()] = slurp(entry.path());
    return files;
}

// Starts the game without waiting for it and returns its process id, or -1 when it could not be
// started. The caller has to wait for the process.
pid_t spawnTilvane(const std::vector<std::string>& args, const fs::path& errFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 2 of the child becomes this file, emptied first, so the tests can read what the
    // game said on standard error.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{TILVANE_EXE};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, which must therefore stay alive and unchanged
    // until posix_spawn returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number on failure and may leave pid with no meaningful value,
    // hence the reset.
    if (posix_spawn(&pid, TILVANE_EXE, &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks until the process ends. A death by signal gives -1, which no test can mistake for the
// exit codes 0 and 1.
int waitExit(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SecondInstanceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tilvane-second-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        data = dir / "data";
    }
    void TearDown() override
    {
        // The check matters: kill() with -1 would signal every process the user may signal.
        // Waiting after the kill makes sure the game has stopped writing before its folder is
        // removed.
        if (first > 0)
        {
            kill(first, SIGKILL);
            waitpid(first, nullptr, 0);
        }
        fs::remove_all(dir);
    }
    // Starts a game that runs until killed on a folder holding a player's settings, and waits
    // until it holds the folder and has done what it does at start.
    void startFirst()
    {
        engine::FileUtils::getInstance().setWritablePath(data.string());
        engine::KeyValueStore::getInstance().setStringForKey("hs", "MTIzNA==");
        // Closed before the game starts, so the settings are no longer open in this process when
        // the game uses them.
        engine::KeyValueStore::getInstance().close();
        engine::FileUtils::getInstance().setWritablePath("");

        first = spawnTilvane({"--headless", "--frames", "100000000", "--data-dir", data.string()}, dir / "first.err");
        ASSERT_GT(first, 0);
        // One limit of 20 seconds covers both loops below.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The game writes its process id and a newline into the lock file, "4242\n" for process
        // 4242. Comparing the whole content proves that this very game holds the folder.
        while (slurp(data / "instance.lock") != std::to_string(first) + "\n")
        {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << slurp(dir / "first.err");
            // With WNOHANG the result is 0 while the child still runs, so a game that ends early
            // fails the test at once, with its error output, instead of using up the time limit.
            ASSERT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first game ended: " << slurp(dir / "first.err");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Two equal snapshots 150 ms apart count as settled. Without this, a late write by the
        // first game could be blamed on the second.
        for (auto files = snapshot(data);;)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            auto now = snapshot(data);
            if (now == files)
                break;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the data folder keeps changing";
            files = std::move(now);
        }
    }

    fs::path dir;
    fs::path data;
    // Above 0 only while there is a game for TearDown() to kill.
    pid_t first = -1;
};

TEST_F(SecondInstanceTest, ASecondStartOnTheSameFolderSaysSoAndExitsOneTouchingNothing)
{
    startFirst();
    // Held still while the second one runs, so that whatever changes in the folder is the second
    // one's doing: a first game slowed by a loaded machine may still be opening its store. A stopped
    // process keeps its lock.
    ASSERT_EQ(kill(first, SIGSTOP), 0);
    const auto before = snapshot(data);
    ASSERT_EQ(before.count("settings.db"), 1u);

    const pid_t second = spawnTilvane({"--headless", "--frames", "3", "--data-dir", data.string()}, dir / "second.err");
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitExit(second), 1);
    const std::string err = slurp(dir / "second.err");
    EXPECT_NE(err.find("already running on the data folder " + data.string() + "/"), std::string::npos) << err;
    EXPECT_NE(err.find("(process " + std::to_string(first) + ")"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(snapshot(data), before);

    // The first one plays on.
    ASSERT_EQ(kill(first, SIGCONT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0);

    // Another folder is another game.
    const pid_t other =
        spawnTilvane({"--headless", "--frames", "3", "--data-dir", (dir / "other").string()}, dir / "other.err");
    EXPECT_EQ(waitExit(other), 0) << slurp(dir / "other.err");
}

TEST_F(SecondInstanceTest, AStartAfterTheFirstWasKilledRunsNormally)
{
    startFirst();
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    // The process has been waited for, and the system may give its id to another one, so
    // TearDown() must not signal it.
    first = -1;
    ASSERT_TRUE(fs::exists(data / "instance.lock")); // left behind by the killed game

    const pid_t next = spawnTilvane({"--headless", "--frames", "3", "--data-dir", data.string()}, dir / "next.err");
    // Exit code 0 shows that a leftover lock file naming a dead process does not count as a
    // running game.
    EXPECT_EQ(waitExit(next), 0) << slurp(dir / "next.err");
}

} // namespace
