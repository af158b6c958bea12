// `cpack -G DEB` in the build tree: the package holds the game where Debian puts games, its
// resources, desktop entry, icon, manual page, copyright file and changelog; its dependencies
// come from the libraries the game links; unpacked into a throwaway root, the game runs from
// there; and lintian finds neither an error nor a warning in it.

#include "ProcessSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The program `name` on the PATH, or "" when there is none.
std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
    {
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// The lines of lintian's output that are errors or warnings ("E: ..." / "W: ...").
std::string lintianComplaints(const std::string& output)
{
    std::istringstream lines(output);
    std::string line;
    std::string complaints;
    while (std::getline(lines, line))
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0)
            complaints += line + "\n";
    return complaints;
}

class PackageTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        scratch = new std::string(processtest::makeTempDir("tilvane-package-test"));
        ASSERT_FALSE(scratch->empty());
        const processtest::Result version = processtest::run({TILVANE_EXE, "--version"}, *scratch);
        ASSERT_EQ(version.status, 0);
        ASSERT_EQ(version.out.rfind("tilvane ", 0), 0u) << version.out;
        const std::string number = version.out.substr(8, version.out.find('\n') - 8);

        // cpack lies beside cmake; the package goes to the scratch folder, not into the build tree.
        const std::string cpack = std::filesystem::path(TILVANE_CMAKE_COMMAND).parent_path() / "cpack";
        const processtest::Result made = processtest::run(
            {"/usr/bin/flock", std::string(TILVANE_BINARY_DIR) + "/install.lock", cpack, "-G", "DEB", "--config",
             std::string(TILVANE_BINARY_DIR) + "/CPackConfig.cmake", "-B", *scratch + "/out"},
            *scratch, TILVANE_BINARY_DIR);
        ASSERT_EQ(made.status, 0) << made.out << made.err;
        package = new std::string(*scratch + "/out/tilvane_" + number + "_amd64.deb");
        ASSERT_TRUE(std::filesystem::is_regular_file(*package)) << made.out;
        packageVersion = new std::string(number);
    }
    static void TearDownTestSuite()
    {
        if (scratch && !scratch->empty())
            std::filesystem::remove_all(*scratch);
        delete scratch;
        delete package;
        delete packageVersion;
        scratch = package = packageVersion = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(package) << "the package was not built";
        dpkgDeb = findProgram("dpkg-deb");
        ASSERT_FALSE(dpkgDeb.empty()) << "dpkg-deb is missing";
    }
    std::string field(const std::string& name)
    {
        const processtest::Result r = processtest::run({dpkgDeb, "--field", *package, name}, *scratch);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out.substr(0, r.out.find_last_not_of('\n') + 1);
    }

    static std::string* scratch;
    static std::string* package;
    static std::string* packageVersion;
    std::string dpkgDeb;
};

std::string* PackageTest::scratch = nullptr;
std::string* PackageTest::package = nullptr;
std::string* PackageTest::packageVersion = nullptr;

TEST_F(PackageTest, ControlFieldsAndDependenciesFromTheLinkedLibraries)
{
    EXPECT_EQ(field("Package"), "tilvane");
    EXPECT_EQ(field("Version"), *packageVersion);
    EXPECT_EQ(field("Architecture"), "amd64");
    EXPECT_EQ(field("Section"), "games");
    // Worked out by dpkg-shlibdeps, versions included: a library the game links and the package
    // does not name would leave an installed game that cannot start.
    const std::string depends = field("Depends");
    for (const char* library : {"libc6 (>=", "libstdc++6 (>=", "libsdl2-2.0-0 (>=", "libsdl2-image-2.0-0 (>=",
                                "libsdl2-ttf-2.0-0 (>=", "libsdl2-mixer-2.0-0 (>=", "libsqlite3-0 (>="})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    EXPECT_EQ(depends.find("-dev"), std::string::npos) << depends;
}

TEST_F(PackageTest, UnpackedIntoAThrowawayRootItHoldsEverythingAndTheGameRunsFromThere)
{
    const std::string root = *scratch + "/root";
    const processtest::Result unpacked = processtest::run({dpkgDeb, "-x", *package, root}, *scratch);
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;

    const std::string exe = root + "/usr/games/tilvane";
    struct stat info
    {
    };
    ASSERT_EQ(stat(exe.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_FALSE(std::filesystem::exists(root + "/usr/bin")) << "a game goes to /usr/games only";
    for (const char* file :
         {"usr/share/tilvane/iphone/1000_0.plist", "usr/share/tilvane/iphone/1000_1.png",
          "usr/share/tilvane/fonts/arial.ttf", "usr/share/tilvane/fonts/HelveticaNeue-Light.ttf",
          "usr/share/tilvane/sounds/tile_pop.mp3", "usr/share/icons/hicolor/256x256/apps/tilvane.png",
          "usr/share/icons/hicolor/scalable/apps/tilvane.svg", "usr/share/man/man6/tilvane.6.gz",
          "usr/share/doc/tilvane/changelog.gz"})
        EXPECT_TRUE(std::filesystem::is_regular_file(root + "/" + file)) << file;

    const std::string entry = processtest::slurp(root + "/usr/share/applications/tilvane.desktop");
    EXPECT_NE(entry.find("\nExec=/usr/games/tilvane\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=tilvane\n"), std::string::npos) << entry;

    // Machine-readable, and naming the fonts' licence with its full text.
    const std::string copyright = processtest::slurp(root + "/usr/share/doc/tilvane/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    for (const char* text :
         {"Files: usr/share/tilvane/fonts/HelveticaNeue-Light.ttf\n", "Files: usr/share/tilvane/fonts/arial.ttf\n",
          "\nLicense: OFL-1.1\n SIL OPEN FONT LICENSE", "OTHER DEALINGS IN THE FONT SOFTWARE."})
        EXPECT_NE(copyright.find(text), std::string::npos) << text;

    // The changelog's top entry is this version (what `apt changelog` and lintian read).
    const std::string gzip = findProgram("gzip");
    ASSERT_FALSE(gzip.empty());
    const processtest::Result changelog =
        processtest::run({gzip, "-dc", root + "/usr/share/doc/tilvane/changelog.gz"}, *scratch);
    ASSERT_EQ(changelog.status, 0) << changelog.err;
    EXPECT_EQ(changelog.out.rfind("tilvane (" + *packageVersion + ") ", 0), 0u) << changelog.out;

    // From another folder, with nothing of the build tree in reach: the resources it reports are
    // the unpacked ones, and nothing is missing.
    const std::string elsewhere = *scratch + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    const processtest::Result ran = processtest::run(
        {exe, "--headless", "--frames", "30", "--verbose", "--data-dir", *scratch + "/data"}, *scratch, elsewhere);
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find("resources from " + root + "/usr/share/tilvane/"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("[warning]"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("[error]"), std::string::npos) << ran.err;
}

TEST_F(PackageTest, TheManualPageListsEveryOption)
{
    const processtest::Result help = processtest::run({TILVANE_EXE, "--help"}, *scratch);
    ASSERT_EQ(help.status, 0);
    const std::string page = processtest::slurp(std::string(TILVANE_BINARY_DIR) + "/package-doc/tilvane.6");
    ASSERT_FALSE(page.empty());
    std::istringstream lines(help.out);
    std::string line;
    int options = 0;
    while (std::getline(lines, line))
    {
        const size_t at = line.find("--");
        if (at == std::string::npos || line.find_first_not_of(' ') != at)
            continue;
        std::string option = line.substr(at, line.find(' ', at) - at);
        ++options;
        // roff writes each '-' of an option as "\-".
        std::string roff;
        for (char c : option)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_TRUE(page.find(".B " + roff) != std::string::npos || page.find(".BI " + roff) != std::string::npos)
            << option << " is missing from assets/debian/tilvane.6.in";
    }
    EXPECT_GT(options, 5);
}

TEST_F(PackageTest, LintianFindsNoErrorOrWarning)
{
    const std::string lintian = findProgram("lintian");
    ASSERT_FALSE(lintian.empty()) << "lintian is missing (tools/install-deps.sh)";
    const processtest::Result checked = processtest::run({lintian, "--info", *package}, *scratch);
    EXPECT_EQ(lintianComplaints(checked.out), "") << checked.out << checked.err;
}

} // namespace
