#pragma once
// The reference promotion service (tools/promo-service.cpp) as a test peer: started on a free port
// of 127.0.0.1 for the lifetime of the object, stopped (SIGTERM, then waited for) when it goes.
// The binary's path comes from TILVANE_PROMO_SERVICE, set by tests/CMakeLists.txt.

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport
{

class PromoService
{
  public:
    // `catalogue`: the JSON catalogue file; `log`: where each request is logged ("" for none);
    // `icons`: the icon folder ("" for the catalogue's folder).
    explicit PromoService(const std::string& catalogue, const std::string& log = "", const std::string& icons = "")
    {
        // The client must reach the service directly, whatever proxy the environment names.
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        std::vector<std::string> args = {TILVANE_PROMO_SERVICE, "--catalogue", catalogue};
        if (!log.empty())
            args.insert(args.end(), {"--log", log});
        if (!icons.empty())
            args.insert(args.end(), {"--icons", icons});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int spawned = posix_spawn(&pid_, TILVANE_PROMO_SERVICE, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0)
        {
            pid_ = -1;
            ::close(out[0]);
            return;
        }
        // The service prints "PORT <n>" once it listens.
        std::string line;
        pollfd fd{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && ::poll(&fd, 1, 10000) > 0)
        {
            char buffer[64];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, static_cast<size_t>(n));
        }
        ::close(out[0]);
        std::sscanf(line.c_str(), "PORT %d", &port_);
    }
    ~PromoService()
    {
        stop();
    }
    PromoService(const PromoService&) = delete;
    PromoService& operator=(const PromoService&) = delete;

    bool running() const
    {
        return pid_ > 0 && port_ > 0;
    }
    int port() const
    {
        return port_;
    }
    // "http://127.0.0.1:PORT"
    std::string base() const
    {
        return "http://127.0.0.1:" + std::to_string(port_);
    }
    // The service base URL the game is given, optionally with a fault segment ("hang", ...).
    std::string serviceUrl(const std::string& fault = "") const
    {
        return base() + (fault.empty() ? "" : "/" + fault) + "/web-service";
    }
    void stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // A port of 127.0.0.1 on which nothing listens (taken and given back at once).
    static int unusedPort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(s);
        return port;
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace testsupport
