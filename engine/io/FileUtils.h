#pragma once
// The engine's file utilities: where resources are looked up, where the game may write, and
// whole-file read and write.
//
// Paths: every folder this class hands out (resource root, search paths, writable path) ends in
// '/', so "folder + file name" is always a valid path. Relative search paths are taken under the
// resource root; absolute ones are used as they are.
//
// Writes are atomic: the data goes to a temporary file in the same folder, is flushed to the disk
// (fsync) and renamed over the target, so a crash at any moment leaves either the old or the new
// file, never a mix. A crash between the two steps may leave a hidden ".<name>.tmp-XXXXXX" file
// beside the target; it is never read.
//
// Threading: every function may be called from any thread (the lookup state is guarded).
// Errors: a failing read gives empty data, a failing write or remove gives false; both log one
// "FILES" line. A lookup that finds nothing is not an error (it gives "").

#include <mutex>
#include <string>
#include <vector>

namespace engine
{

class FileUtils
{
  public:
    static FileUtils& getInstance();

    // Folder under which relative search paths and bare names are looked up. Default: the game's
    // resources found from the running program (findResourceRoot(): "resources/" beside it in a
    // build tree, ../share/tilvane/ when installed). An empty `dir` restores that default.
    void setResourceRoot(const std::string& dir);
    std::string getResourceRoot() const;

    // Search paths in lookup order (each normalised to end in '/'). `addSearchPath` appends, or
    // puts the path first when `front`; a path already present is not added twice.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // The path of an existing file for `filename`: an absolute path is returned as it is (whether
    // or not it exists); a relative one is tried under each search path in order, then directly
    // under the resource root. "" when it is found nowhere (or `filename` is empty).
    std::string fullPathForFilename(const std::string& filename) const;

    // The folder the game may write to. Set by setWritablePath (the desktop's --data-dir);
    // otherwise $XDG_DATA_HOME/tilvane/ (when that variable holds an absolute path), else
    // ~/.local/share/tilvane/. The folder is created on first use. Always ends in '/'.
    std::string getWritablePath();
    // A relative `dir` is taken from the current working directory, once, here. An empty `dir`
    // restores the default. The folder is created on the next getWritablePath().
    void setWritablePath(const std::string& dir);

    // Whether a regular file exists for `filename` (resolved as by fullPathForFilename).
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;

    // The whole content of a file (resolved as by fullPathForFilename). Empty when the file is
    // missing or unreadable (a missing file is not logged: callers ask for optional files).
    std::vector<unsigned char> getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;

    // Replace the file at `path` (taken as given: relative to the working directory when not
    // absolute) with `data`, atomically (see above). The folder must exist. False on failure, in
    // which case the old file is left untouched.
    bool writeStringToFile(const std::string& data, const std::string& path) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;
    bool writeDataToFile(const void* data, size_t size, const std::string& path) const;

    // Removes the file at `path` (taken as given). False when it could not be removed; a file
    // that does not exist gives false without a log line.
    bool removeFile(const std::string& path) const;

  private:
    FileUtils() = default;
    static std::string defaultResourceRoot();
    static std::string defaultWritablePath();

    mutable std::mutex mutex_;
    std::string resourceRoot_; // "" = not chosen yet (default on first use)
    std::vector<std::string> searchPaths_;
    std::string writablePath_;        // "" = the default
    std::string createdWritablePath_; // the folder last made sure of, to create it only once
    std::string failedWritablePath_;  // the folder that could not be made, reported once
};

} // namespace engine
