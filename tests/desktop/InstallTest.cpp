// `cmake --install build --prefix DIR`: the installed game finds its own resources from where it
// lies, run from anywhere, and the desktop entry and icon are where a desktop looks for them.

#include "ProcessSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

// Installs from one build tree write its install manifest: tests that install (here and the
// package test) take turns through one lock file, so ctest -j never runs two at once.
#define INSTALL_LOCK TILVANE_BINARY_DIR "/install.lock"

namespace
{

// Width and height of a PNG file's header chunk, or 0 x 0 when it is no PNG.
std::pair<unsigned, unsigned> pngSize(const std::string& png)
{
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto be32 = [&](size_t at) {
        unsigned value = 0;
        for (size_t k = 0; k < 4; ++k)
            value = (value << 8) | static_cast<unsigned char>(png[at + k]);
        return value;
    };
    return {be32(16), be32(20)};
}

class InstallTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        scratch = processtest::makeTempDir("tilvane-install-test");
        ASSERT_FALSE(scratch.empty());
        // A prefix with a blank and the characters a desktop entry must escape: wherever DIR is.
        prefix = scratch + "/the prefix $HOME %f";
        elsewhere = scratch + "/elsewhere";
        std::filesystem::create_directories(elsewhere);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(scratch);
    }

    std::string scratch;
    std::string prefix;
    std::string elsewhere;
};

TEST_F(InstallTest, TheInstalledGameRunsFromAnotherFolderWithItsOwnResources)
{
    const processtest::Result install = processtest::run(
        {"/usr/bin/flock", INSTALL_LOCK, TILVANE_CMAKE_COMMAND, "--install", TILVANE_BINARY_DIR, "--prefix", prefix}, scratch);
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    const std::string exe = prefix + "/bin/tilvane";
    struct stat info
    {
    };
    ASSERT_EQ(stat(exe.c_str(), &info), 0);
    EXPECT_TRUE((info.st_mode & S_IXUSR) != 0);
    for (const char* resource : {"iphone/1000_0.plist", "iphone/1000_0.png", "fonts/arial.ttf", "sounds/tile_pop.mp3"})
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/tilvane/" + resource)) << resource;

    // The gallery draws every sheet frame: the same picture as the build tree's only when the
    // installed game really read the installed sheets (a missing sheet draws nothing).
    const std::string installedShot = scratch + "/installed.png";
    const processtest::Result installed =
        processtest::run({exe, "--gallery", "--headless", "--frames", "3", "--verbose", "--data-dir", scratch + "/data",
                          "--screenshot", installedShot},
                         scratch, elsewhere);
    ASSERT_EQ(installed.status, 0) << installed.err;
    EXPECT_NE(installed.err.find("resources from " + prefix + "/share/tilvane/"), std::string::npos) << installed.err;
    EXPECT_EQ(installed.err.find("[warning]"), std::string::npos) << installed.err;
    EXPECT_EQ(installed.err.find("[error]"), std::string::npos) << installed.err;

    // Started through a link from elsewhere (a bin folder on the PATH), it still finds its own.
    std::filesystem::create_symlink(exe, elsewhere + "/tilvane");
    const processtest::Result linked = processtest::run(
        {elsewhere + "/tilvane", "--headless", "--frames", "2", "--verbose", "--data-dir", scratch + "/data"}, scratch,
        elsewhere);
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_NE(linked.err.find("resources from " + prefix + "/share/tilvane/"), std::string::npos) << linked.err;

    const std::string builtShot = scratch + "/built.png";
    const processtest::Result built = processtest::run({TILVANE_EXE, "--gallery", "--headless", "--frames", "3",
                                                        "--data-dir", scratch + "/data", "--screenshot", builtShot},
                                                       scratch, elsewhere);
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string picture = processtest::slurp(installedShot);
    EXPECT_GT(pngSize(picture).first, 0u);
    EXPECT_TRUE(picture == processtest::slurp(builtShot)) << "the installed game draws a different gallery";
}

TEST_F(InstallTest, TheDesktopEntryIsValidAndStartsTheInstalledGame)
{
    const processtest::Result install = processtest::run(
        {"/usr/bin/flock", INSTALL_LOCK, TILVANE_CMAKE_COMMAND, "--install", TILVANE_BINARY_DIR, "--prefix", prefix}, scratch);
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    const std::string entry = prefix + "/share/applications/tilvane.desktop";
    ASSERT_TRUE(std::filesystem::is_regular_file(entry));
    ASSERT_STRNE(TILVANE_DESKTOP_FILE_VALIDATE, "") << "desktop-file-validate is missing (tools/install-deps.sh)";
    const processtest::Result validate = processtest::run({TILVANE_DESKTOP_FILE_VALIDATE, entry}, scratch);
    EXPECT_EQ(validate.status, 0) << validate.out << validate.err;
    EXPECT_EQ(validate.out + validate.err, ""); // not even a hint
    // Quoted for the blank, '$' escaped (twice: once for the command line, once for the file),
    // '%' doubled so that it is no field code.
    const std::string text = processtest::slurp(entry);
    EXPECT_NE(text.find("\nExec=\"" + scratch + "/the prefix \\\\$HOME %%f/bin/tilvane\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nIcon=tilvane\n"), std::string::npos) << text;

    const std::string icons = prefix + "/share/icons/hicolor";
    const std::pair<unsigned, unsigned> size = pngSize(processtest::slurp(icons + "/256x256/apps/tilvane.png"));
    EXPECT_EQ(size.first, 256u);
    EXPECT_EQ(size.second, 256u);
    EXPECT_NE(processtest::slurp(icons + "/scalable/apps/tilvane.svg").find("<svg"), std::string::npos);
}

} // namespace
