/*
 * Finds resource files under a root and an ordered list of search paths, hands out the writable
 * folder, and reads or replaces whole files. Reads resolve their name through fullPathForFilename,
 * which works on copies of the root and search paths; writes and removals take the path as given.
 * One mutex guards the folder settings and is not held while files are looked up, read or written.
 * It is not recursive, so code holding it must not call another method that locks it.
 */
#include "engine/io/FileUtils.h"

#include "engine/base/Log.h"
#include "engine/io/HostFolders.h"
#include "engine/io/ResourcePath.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace engine
{

namespace
{

constexpr const char* TAG = "FILES";

// An empty path stays empty: adding a slash would turn "not set" into the root of the file system.
std::string withTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

// stat follows symbolic links, so a link to a regular file counts, while a folder or a dangling
// link does not.
bool isRegularFile(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// write() until everything is out: a signal or a pipe-sized chunk may cut a write short.
bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            // Interrupted before any byte went out, so the same range is simply tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // If 4 of 10 bytes went out, the next round starts at the fifth byte with 6 left.
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Makes the rename itself durable: without this a power cut may bring back the old directory
// entry even though the new file's data was flushed.
void syncDirectory(const std::string& folder)
{
    // An empty folder means the target had no slash in its path, so its entry is in the working
    // directory.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

FileUtils& FileUtils::getInstance()
{
    // Never destroyed: a settings write-out in a late exit path may still ask for the data folder.
    static FileUtils* instance = new FileUtils();
    return *instance;
}

// Takes no lock itself, because its callers already hold mutex_.
std::string FileUtils::defaultResourceRoot()
{
    return findResourceRoot();
}

std::string FileUtils::defaultWritablePath()
{
    return defaultDataFolder();
}

void FileUtils::setResourceRoot(const std::string& dir)
{
    std::lock_guard lock(mutex_);
    resourceRoot_ = dir.empty() ? defaultResourceRoot() : withTrailingSlash(dir);
}

std::string FileUtils::getResourceRoot() const
{
    std::lock_guard lock(mutex_);
    // The default is worked out on each call and not stored, so resourceRoot_ stays empty until
    // setResourceRoot is called.
    return resourceRoot_.empty() ? defaultResourceRoot() : resourceRoot_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    std::lock_guard lock(mutex_);
    searchPaths_.clear();
    for (const std::string& path : paths)
    {
        // Normalised before the comparison, so "hd" and "hd/" count as the same path and the first
        // one keeps its place.
        const std::string normalised = withTrailingSlash(path);
        if (std::find(searchPaths_.begin(), searchPaths_.end(), normalised) == searchPaths_.end())
            searchPaths_.push_back(normalised);
    }
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
    std::lock_guard lock(mutex_);
    const std::string normalised = withTrailingSlash(path);
    // A path already listed keeps its position, even when `front` is asked for.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), normalised) != searchPaths_.end())
        return;
    searchPaths_.insert(front ? searchPaths_.begin() : searchPaths_.end(), normalised);
}

std::vector<std::string> FileUtils::getSearchPaths() const
{
    std::lock_guard lock(mutex_);
    return searchPaths_;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty())
        return "";
    if (isAbsolute(filename))
        return filename;

    const std::string root = getResourceRoot();
    // With root "/r/" and search path "hd/", "a.png" is tried as "/r/hd/a.png" and then as
    // "/r/a.png". An empty search path stands for the root itself.
    for (const std::string& searchPath : getSearchPaths())
    {
        const std::string folder = isAbsolute(searchPath) ? searchPath : root + searchPath;
        std::string candidate = folder + filename;
        if (isRegularFile(candidate))
            return candidate;
    }
    std::string candidate = root + filename;
    if (isRegularFile(candidate))
        return candidate;
    return "";
}

std::string FileUtils::getWritablePath()
{
    std::lock_guard lock(mutex_);
    const std::string path = writablePath_.empty() ? defaultWritablePath() : writablePath_;
    // Skips the disk once this folder has been made. A folder that failed is tried again on every
    // call but logged only once in a row, and its path is still returned.
    if (path != createdWritablePath_)
    {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (!error)
            createdWritablePath_ = path;
        else if (failedWritablePath_ != path)
        {
            failedWritablePath_ = path;
            ENGINE_LOG_ERROR(TAG, "cannot create the data folder %s: %s", path.c_str(), error.message().c_str());
        }
    }
    return path;
}

void FileUtils::setWritablePath(const std::string& dir)
{
    // Made absolute now: the settings database and the game's files must not move if the working
    // directory changes later.
    std::error_code error;
    // From working directory "/home", "save" becomes "/home/save/". An empty `dir` stays empty and
    // so selects the default; if the conversion fails, `dir` is kept as given.
    const std::string absolute = dir.empty() ? dir : std::filesystem::absolute(dir, error).string();
    std::lock_guard lock(mutex_);
    writablePath_ = withTrailingSlash(error ? dir : absolute);
}

bool FileUtils::isFileExist(const std::string& filename) const
{
    const std::string path = fullPathForFilename(filename);
    // The second check matters for absolute names, which fullPathForFilename returns without
    // looking at the disk.
    return !path.empty() && isRegularFile(path);
}

bool FileUtils::isDirectoryExist(const std::string& path) const
{
    struct stat info
    {
    };
    // The path is taken as given, without the search paths or the resource root.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const
{
    const std::string path = fullPathForFilename(filename);
    if (path.empty() || !isRegularFile(path))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        ENGINE_LOG_WARN(TAG, "cannot open %s for reading: %s", path.c_str(), std::strerror(errno));
        return {};
    }
    std::vector<unsigned char> data;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // The size only saves reallocations; the read below runs to the end of the file whatever it
    // says.
    if (size > 0)
        data.reserve(static_cast<size_t>(size));
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        ENGINE_LOG_WARN(TAG, "error while reading %s", path.c_str());
        return {};
    }
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    // A missing or unreadable file gives "", just as an empty one does; isFileExist tells a
    // missing one apart.
    const std::vector<unsigned char> data = getDataFromFile(filename);
    return std::string(data.begin(), data.end());
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const
{
    return writeDataToFile(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const
{
    return writeDataToFile(data.data(), data.size(), path);
}

// The other two writers end here. The order is what protects the old file: write and flush the
// temporary, close it, rename it over the target, then flush the folder.
bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& path) const
{
    if (path.empty() || path.back() == '/')
    {
        ENGINE_LOG_ERROR(TAG, "cannot write to \"%s\": not a file path", path.c_str());
        return false;
    }
    // "save/a.txt" splits into "save/" and "a.txt", giving "save/.a.txt.tmp-XXXXXX". Sharing the
    // target's folder keeps both on one file system, which rename needs.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temporary = folder + "." + name + ".tmp-XXXXXX";

    // mkstemp replaces the X's in place, so `temporary` then holds the real name that the later
    // unlink and rename use.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
    {
        ENGINE_LOG_ERROR(TAG, "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Keep the permissions of the file being replaced; a new file gets the usual rw-r--r--.
    struct stat old
    {
    };
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    // The flush must succeed before the rename, or a power cut could leave the new name on
    // incomplete data.
    const bool written = writeAll(fd, static_cast<const unsigned char*>(data), size) && ::fsync(fd) == 0;
    // Saved at once, because close and unlink may overwrite errno.
    const int writeError = errno;
    // Closed even after a failed write, so the descriptor does not leak.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
    {
        ::unlink(temporary.c_str());
        ENGINE_LOG_ERROR(TAG, "cannot write %s: %s", path.c_str(), std::strerror(written ? errno : writeError));
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
    {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        ENGINE_LOG_ERROR(TAG, "cannot replace %s: %s", path.c_str(), std::strerror(renameError));
        return false;
    }
    // The new file is already in place, so a failed folder flush does not turn the result into
    // false.
    syncDirectory(folder);
    return true;
}

bool FileUtils::removeFile(const std::string& path) const
{
    if (::unlink(path.c_str()) == 0)
        return true;
    // A file that is already gone is expected and stays silent; a folder, which unlink refuses, is
    // logged.
    if (errno != ENOENT)
        ENGINE_LOG_WARN(TAG, "cannot remove %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

} // namespace engine
