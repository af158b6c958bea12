/*
 * Runs FileUtils against a real temporary directory: finding names through search paths and a
 * root, choosing and creating the writable folder, replacing and removing files, counting logged
 * problems, and killing a writer part-way. Input files are mostly laid out with plain standard
 * streams, so lookups and reads are checked against content that FileUtils did not write.
 * FileUtils is a process-wide singleton, so the paths a test sets in it outlive that test and the
 * fixture clears them afterwards.
 */
#include "engine/io/FileUtils.h"

#include "engine/base/Log.h"

#include "tests/support/KillMidWrite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::FileUtils;

namespace
{

class FileUtilsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Several tests provoke failures on purpose. Silent does not stop getLoggedProblemCount()
        // from rising, which the before/after comparisons rely on.
        engine::setLogLevel(engine::LogLevel::Silent);
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tilvane-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // The singleton would otherwise carry paths into the deleted folder over to the next test.
        // An empty writable path selects the default again.
        FileUtils::getInstance().setSearchPaths({});
        FileUtils::getInstance().setResourceRoot("");
        FileUtils::getInstance().setWritablePath("");
        fs::remove_all(dir);
    }
    void put(const fs::path& path, const std::string& text)
    {
        // An ofstream does not create folders, so the parents come first. The unnamed stream is
        // closed at the end of its statement, so the text can be read once put() returns.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::vector<std::string> entriesOf(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no specified order; sorting lets callers compare
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
};

TEST_F(FileUtilsTest, LookupTriesSearchPathsInOrderThenTheRoot)
{
    FileUtils& files = FileUtils::getInstance();
    // The same name gets different text in each folder, so both the path and the content tell
    // which folder won.
    put(dir / "res/iphone/a.png", "iphone a");
    put(dir / "res/a.png", "root a");
    put(dir / "res/b.png", "root b");
    put(dir / "res/fonts/c.ttf", "font");
    put(dir / "abs/b.png", "absolute b");
    put(dir / "res/iphone/sub/d.png", "nested");
    fs::create_directories(dir / "res/iphone/dir.png");

    files.setResourceRoot((dir / "res").string()); // no trailing slash on purpose
    EXPECT_EQ(files.getResourceRoot(), (dir / "res").string() + "/");
    files.setSearchPaths({"iphone"});
    files.addSearchPath("iphone/"); // same folder, not added twice
    EXPECT_EQ(files.getSearchPaths(), std::vector<std::string>{"iphone/"});

    const std::string res = (dir / "res").string() + "/";
    struct Case
    {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"a.png", res + "iphone/a.png"}, // the search path wins over the root
        {"b.png", res + "b.png"},        // then the root itself
        {"fonts/c.ttf", res + "fonts/c.ttf"},
        {"sub/d.png", res + "iphone/sub/d.png"},
        {"missing.png", ""},
        {"dir.png", ""}, // a folder is not a file
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files.fullPathForFilename(c.name), c.expected) << c.name;

    // An absolute search path put first takes over; an absolute name is returned as it is.
    files.addSearchPath((dir / "abs").string(), true);
    // b.png is in abs and in the root but not in iphone, so the answer changes from res/b.png to
    // abs/b.png.
    EXPECT_EQ(files.fullPathForFilename("b.png"), (dir / "abs/b.png").string());
    // An absolute name is not checked for existence, while a missing relative one gives "". A
    // non-empty result is therefore no proof that the file is there.
    EXPECT_EQ(files.fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_TRUE(files.isFileExist("a.png"));
    EXPECT_FALSE(files.isFileExist("missing.png"));
    // abs has no a.png, so the lookup passes over it and goes on to iphone/.
    EXPECT_EQ(files.getStringFromFile("a.png"), "iphone a");
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsInSlash)
{
    FileUtils& files = FileUtils::getInstance();
    files.setWritablePath((dir / "data/deeper").string());
    EXPECT_EQ(files.getWritablePath(), (dir / "data/deeper").string() + "/");
    EXPECT_TRUE(fs::is_directory(dir / "data/deeper"));

    // A relative folder (--data-dir data) is fixed against the working directory when set.
    const fs::path cwd = fs::current_path();
    // The working directory is put back before the path is read, so a path resolved only in
    // getWritablePath() would come out under the old directory and fail the check.
    fs::current_path(dir);
    files.setWritablePath("relative");
    fs::current_path(cwd);
    EXPECT_EQ(files.getWritablePath(), (dir / "relative").string() + "/");

    // Default: $XDG_DATA_HOME/tilvane/, and ~/.local/share/tilvane/ when it is unset or relative.
    files.setWritablePath("");
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    // The environment changes between these calls without another setWritablePath(""), so the
    // default has to be worked out when it is asked for, not when it is set.
    EXPECT_EQ(files.getWritablePath(), (dir / "xdg/tilvane").string() + "/");
    EXPECT_TRUE(fs::is_directory(dir / "xdg/tilvane"));
    ::setenv("XDG_DATA_HOME", "relative/xdg", 1);
    EXPECT_EQ(files.getWritablePath(), (dir / "home/.local/share/tilvane").string() + "/");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(files.getWritablePath(), (dir / "home/.local/share/tilvane").string() + "/");
    EXPECT_TRUE(fs::is_directory(dir / "home/.local/share/tilvane"));

    // A folder that cannot be made (a file stands in the way) is reported once, not per call.
    put(dir / "blocker", "x");
    files.setWritablePath((dir / "blocker/data").string());
    // Counted after the path is set, so the one expected problem has to come from the first
    // getWritablePath(). The path is returned even though its folder cannot exist.
    const unsigned before = engine::getLoggedProblemCount();
    EXPECT_EQ(files.getWritablePath(), (dir / "blocker/data").string() + "/");
    EXPECT_EQ(files.getWritablePath(), (dir / "blocker/data").string() + "/");
    EXPECT_EQ(engine::getLoggedProblemCount(), before + 1);
}

TEST_F(FileUtilsTest, WriteReplacesWholeFileAndLeavesNoTemporary)
{
    FileUtils& files = FileUtils::getInstance();
    const std::string path = (dir / "save.bin").string();
    // The length is given because the constructor would otherwise stop at the zero byte and keep
    // only "a".
    const std::string binary("a\0b\xff\n", 5);
    // The longer text goes first: a write that reused the file without cutting it would leave the
    // old tail behind the five new bytes.
    ASSERT_TRUE(files.writeStringToFile("a much longer first version", path));
    ASSERT_TRUE(files.writeStringToFile(binary, path));
    EXPECT_EQ(files.getStringFromFile(path), binary);
    EXPECT_EQ(files.getDataFromFile(path), (std::vector<unsigned char>{'a', 0, 'b', 0xff, '\n'}));
    ASSERT_TRUE(files.writeDataToFile(std::vector<unsigned char>{}, path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"save.bin"});

    EXPECT_TRUE(files.removeFile(path));
    EXPECT_FALSE(files.isFileExist(path));
}

TEST_F(FileUtilsTest, FailuresGiveDefaultsAndLogOnlyRealProblems)
{
    FileUtils& files = FileUtils::getInstance();
    const unsigned before = engine::getLoggedProblemCount();
    // Asking for an optional file that is not there is not a problem.
    EXPECT_EQ(files.getStringFromFile((dir / "none.txt").string()), "");
    EXPECT_TRUE(files.getDataFromFile("none.txt").empty());
    EXPECT_FALSE(files.removeFile((dir / "none.txt").string()));
    EXPECT_EQ(engine::getLoggedProblemCount(), before);

    // A missing folder, and a target the rename cannot replace (a non-empty folder): false, one
    // line each, the target untouched and no temporary left behind.
    EXPECT_FALSE(files.writeStringToFile("x", (dir / "no/such/folder/f.txt").string()));
    put(dir / "target/keep.txt", "kept");
    EXPECT_FALSE(files.writeStringToFile("x", (dir / "target").string()));
    // Appending "" gives a path that ends in a slash and so has no file name; this is the third of
    // the three counted failures.
    EXPECT_FALSE(files.writeStringToFile("x", (dir / "").string()));
    EXPECT_EQ(engine::getLoggedProblemCount(), before + 3);
    EXPECT_EQ(files.getStringFromFile((dir / "target/keep.txt").string()), "kept");
    // "no" is absent too, so a failed write does not create the missing parent folders.
    EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"target"});
}

TEST_F(FileUtilsTest, WriterKilledMidWriteLeavesOldOrNewFile)
{
    const std::string path = (dir / "big.sav").string();
    // Each version is one letter repeated for 1 MiB, so a truncated or mixed file equals neither
    // of them.
    const std::string versionA(1 << 20, 'A');
    const std::string versionB(1 << 20, 'B');
    // A complete version has to be in place before the first kill, or a writer killed early could
    // leave no file at all.
    ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(versionA, path));

    for (int round = 0; round < 3; ++round)
    {
        // Rewrite the file over and over, alternating the two versions, until killed.
        const bool killed = testsupport::killWriterMidway(
            [&](int generation) {
                // Odd generations write B and even ones A, so each generation differs from the one
                // before it.
                FileUtils::getInstance().writeStringToFile(generation % 2 == 1 ? versionB : versionA, path);
                return true;
            },
            1000 + round * 1700);
        // A round whose writer was not killed would prove nothing about interruption.
        ASSERT_TRUE(killed);

        const std::string content = FileUtils::getInstance().getStringFromFile(path);
        EXPECT_TRUE(content == versionA || content == versionB) << "round " << round << ": " << content.size();
    }
}

} // namespace
