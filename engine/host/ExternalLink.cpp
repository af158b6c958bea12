#include "engine/host/ExternalLink.h"

#include "engine/base/Log.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace engine::host
{

bool openExternalLink(const std::string& url)
{
    // Started directly, without a shell, so nothing in the link can become a command.
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
    {
        ENGINE_LOG_WARN("APP", "openURL: xdg-open could not be started");
        return false;
    }
    // Reaped on a side thread: some desktops' xdg-open waits for the browser, which must not
    // freeze the frame loop.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace engine::host
