/*
 * Runs a folder lock against real temporary folders, with rivals in the same process and in child
 * processes. Each fixture creates a fresh folder, so a lock file left by one test cannot refuse
 * another. Tests compare what acquire returns and, after a refusal, the pid of the holder it met.
 */
#include "engine/io/InstanceLock.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using engine::InstanceLock;

namespace
{

class InstanceLockTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setLogLevel(engine::LogLevel::Silent);
        // mkdtemp replaces the six X characters in place, so it needs this writable string and not
        // a literal.
        std::string pattern = (fs::temp_directory_path() / "tilvane-lock-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        engine::setLogLevel(engine::LogLevel::Warning);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstReleases)
{
    InstanceLock first;
    ASSERT_EQ(first.acquire(dir.string()), InstanceLock::Result::Acquired);
    EXPECT_EQ(first.getPath(), (dir / InstanceLock::FILE_NAME).string());
    EXPECT_EQ(first.acquire(dir.string()), InstanceLock::Result::Acquired); // held already

    // flock locks belong to an open file, so a second one conflicts even inside one process.
    InstanceLock second;
    // The trailing slash spells the same folder differently and must still meet the first lock.
    EXPECT_EQ(second.acquire(dir.string() + "/"), InstanceLock::Result::HeldByAnother);
    EXPECT_FALSE(second.isHeld());
    EXPECT_EQ(second.getHolderPid(), static_cast<long>(::getpid()));

    first.release();
    EXPECT_EQ(second.acquire(dir.string()), InstanceLock::Result::Acquired);
    EXPECT_TRUE(fs::exists(dir / InstanceLock::FILE_NAME)); // kept between runs
}

TEST_F(InstanceLockTest, ALockOfAKilledProcessDoesNotBlockTheNextOne)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        InstanceLock held;
        const char answer = held.acquire(dir.string()) == InstanceLock::Result::Acquired ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        for (;;)
            ::pause();
    }
    char answer = 0;
    // Blocks until the child has tried its lock, so the parent cannot get there first.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(answer, 'y');

    InstanceLock mine;
    EXPECT_EQ(mine.acquire(dir.string()), InstanceLock::Result::HeldByAnother);
    EXPECT_EQ(mine.getHolderPid(), static_cast<long>(child));

    ::kill(child, SIGKILL);
    // kill only sends the signal. The wait makes sure the child has ended and its descriptors are
    // closed, which is what drops its flock.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(mine.acquire(dir.string()), InstanceLock::Result::Acquired);
}

TEST_F(InstanceLockTest, AProgramStartedByTheHolderDoesNotKeepTheLock)
{
    InstanceLock first;
    ASSERT_EQ(first.acquire(dir.string()), InstanceLock::Result::Acquired);
    // Like a browser opened from a link: it outlives the lock holder's release.
    pid_t sleeper = 0;
    char sleepPath[] = "/bin/sleep";
    // Thirty seconds keeps the child running while the lock is taken again. A lock descriptor
    // inherited through exec would refer to the same open file, so a close in the parent alone
    // would leave the lock held.
    char seconds[] = "30";
    char* argv[] = {sleepPath, seconds, nullptr};
    ASSERT_EQ(::posix_spawn(&sleeper, sleepPath, nullptr, nullptr, argv, environ), 0);
    first.release();

    InstanceLock next;
    EXPECT_EQ(next.acquire(dir.string()), InstanceLock::Result::Acquired);
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
}

TEST_F(InstanceLockTest, AFolderThatCannotHoldTheFileIsUnavailable)
{
    InstanceLock lock;
    EXPECT_EQ(lock.acquire((dir / "missing" / "folder").string()), InstanceLock::Result::Unavailable);
    EXPECT_FALSE(lock.isHeld());
    // A folder of that name is no sign of another holder, so the result must differ from
    // HeldByAnother.
    fs::create_directory(dir / InstanceLock::FILE_NAME); // a folder where the file should be
    EXPECT_EQ(lock.acquire(dir.string()), InstanceLock::Result::Unavailable);
}

} // namespace
