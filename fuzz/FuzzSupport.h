#pragma once
// Shared by the fuzz targets: an invariant check that ends the run like a crash (so libFuzzer
// keeps the input), and a private folder for the targets whose parser reads a file.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <string_view>
#include <unistd.h>

// Unlike assert, on in every build: a broken invariant is what the fuzzer is looking for.
#define FUZZ_CHECK(condition)                                                                                          \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
        {                                                                                                              \
            std::fprintf(stderr, "%s:%d: FUZZ_CHECK failed: %s\n", __FILE__, __LINE__, #condition);                    \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace fuzz
{

// A folder of this process in memory (/dev/shm) when there is one, else under the temporary
// folder; removed when it is destroyed. In memory a target that writes files and a SQLite store
// per input runs hundreds of times faster: nothing waits for a disk's sync. libFuzzer does not
// always end through exit() (a crash, sometimes the time limit), so the folders of processes
// that have gone are removed when a new one is made: their names hold the process id.
class ScratchDir
{
  public:
    ScratchDir()
    {
        std::error_code ignored;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        removeFoldersOfEndedProcesses(base);
        std::string pattern = (base / (PREFIX + std::to_string(::getpid()) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
        {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The full path of `name` inside the folder.
    std::string file(const std::string& name) const
    {
        return (path_ / name).string();
    }
    // The folder with a trailing '/'.
    std::string folder() const
    {
        return path_.string() + "/";
    }

  private:
    static constexpr const char* PREFIX = "tilvane-fuzz-";

    static void removeFoldersOfEndedProcesses(const std::filesystem::path& base)
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(base, error))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind(PREFIX, 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + std::strlen(PREFIX), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), error);
        }
    }

    std::filesystem::path path_;
};

// Writes `bytes` as the whole of `path`.
inline void writeFile(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

} // namespace fuzz
