#pragma once
// Runs a program to its end for the tests that drive a built or installed game from outside: its
// output captured into files, optionally from another working directory and with more
// environment variables.

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace processtest
{

struct Result
{
    int status = -1; // exit status, or -1 when the process did not start or did not exit normally
    int signal = 0;  // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
};

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A program started by start(): its process id (0 when it did not start) and where its output goes.
struct Started
{
    pid_t pid = 0;
    std::string scratchDir;
};

// Starts `argv` (argv[0] is the program's path) with stdout and stderr in `scratchDir`, from the
// working directory `workDir` (empty: this one), with `extraEnvironment` ("NAME=value") on top of
// this process's environment. finish() waits for it.
inline Started start(const std::vector<std::string>& argv, const std::string& scratchDir,
                     const std::string& workDir = "", const std::vector<std::string>& extraEnvironment = {})
{
    const std::string outPath = scratchDir + "/stdout";
    const std::string errPath = scratchDir + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::vector<std::string> args = argv;
    std::vector<char*> argPointers;
    for (std::string& a : args)
        argPointers.push_back(a.data());
    argPointers.push_back(nullptr);
    std::vector<std::string> environment = extraEnvironment;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : extraEnvironment)
            replaced = replaced || extra.compare(0, name.size(), name) == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    std::vector<char*> envPointers;
    for (std::string& e : environment)
        envPointers.push_back(e.data());
    envPointers.push_back(nullptr);
    Started started;
    started.scratchDir = scratchDir;
    if (posix_spawn(&started.pid, args[0].c_str(), &actions, nullptr, argPointers.data(), envPointers.data()) != 0)
        started.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// Waits for a program start() started, and reads its output. One that is still running after
// `timeoutSeconds` (0: no limit) is killed (the result tells SIGKILL), so that a game that fails to
// end fails its test instead of hanging it.
inline Result finish(const Started& started, int timeoutSeconds = 0)
{
    Result result;
    if (started.pid > 0)
    {
        int status = 0;
        bool reaped = false;
        for (int waited = 0; timeoutSeconds > 0 && !reaped; ++waited)
        {
            reaped = waitpid(started.pid, &status, WNOHANG) == started.pid;
            if (reaped)
                break;
            if (waited >= timeoutSeconds * 50)
            {
                kill(started.pid, SIGKILL);
                break;
            }
            usleep(20000);
        }
        if (!reaped)
            waitpid(started.pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    result.out = slurp(started.scratchDir + "/stdout");
    result.err = slurp(started.scratchDir + "/stderr");
    return result;
}

// Runs `argv` to its end (see start()).
inline Result run(const std::vector<std::string>& argv, const std::string& scratchDir, const std::string& workDir = "",
                  const std::vector<std::string>& extraEnvironment = {})
{
    return finish(start(argv, scratchDir, workDir, extraEnvironment));
}

// A fresh folder under /tmp named after `stem`, removed by the caller.
inline std::string makeTempDir(const std::string& stem)
{
    std::string pattern = "/tmp/" + stem + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

} // namespace processtest
