// The phone's shape on the desktop: Java loads build/libtilvane.so (the VM comes in through
// JNI_OnLoad) and the launcher runs the game with its options and exits with its status.

#include "ProcessSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

#if defined(TILVANE_LIBRARY)

// The Java process is no sanitizer build: a sanitized library needs the runtimes loaded first.
// The leak checker looks at our library, not at what the VM and the loader keep for the process's
// life; it cannot walk the VM's thread-local storage, and the VM's signals are its own.
std::vector<std::string> javaEnvironment(const std::string& scratch)
{
#if defined(TILVANE_SANITIZER_PRELOAD)
    const std::string suppressions = scratch + "/lsan.supp";
    std::ofstream(suppressions) << "leak:libjvm.so\nleak:libjli.so\nleak:libjava.so\nleak:libzip.so\nleak:libz.so\n"
                                   "leak:*tls_get_addr*\nleak:ld-linux-x86-64.so\nleak:libglib-2.0.so\n"
                                   "leak:libfontconfig\n";
    return {"LD_PRELOAD=" TILVANE_SANITIZER_PRELOAD, "ASAN_OPTIONS=detect_leaks=1:handle_segv=0",
            "LSAN_OPTIONS=use_tls=0:suppressions=" + suppressions, "UBSAN_OPTIONS=print_stacktrace=1"};
#else
    (void)scratch;
    return {};
#endif
}

class LauncherTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        scratch = processtest::makeTempDir("tilvane-launcher-test");
        ASSERT_FALSE(scratch.empty());
    }
    void TearDown() override
    {
        std::filesystem::remove_all(scratch);
    }

    processtest::Result launch(const std::vector<std::string>& gameOptions,
                               const std::string& libraryPath = std::filesystem::path(TILVANE_LIBRARY).parent_path(),
                               const std::vector<std::string>& environment = {})
    {
        std::vector<std::string> argv{TILVANE_JAVA,
                                      "-Xmx64m",
                                      "-XX:+UseSerialGC",
                                      "-cp",
                                      TILVANE_JAVA_JAR,
                                      "-Djava.library.path=" + libraryPath,
                                      "org.tilvane.game.desktop.Launcher"};
        argv.insert(argv.end(), gameOptions.begin(), gameOptions.end());
        std::vector<std::string> all = javaEnvironment(scratch);
        all.insert(all.end(), environment.begin(), environment.end());
        return processtest::run(argv, scratch, scratch, all);
    }

    std::string scratch;
};

TEST_F(LauncherTest, RunsTheGameHeadlessWithTheVmFromJniOnLoad)
{
    const processtest::Result r =
        launch({"--headless", "--frames", "60", "--verbose", "--data-dir", scratch + "/data"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Java VM handed over by JNI_OnLoad"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("after 60 frames (1.000 s of game time)"), std::string::npos) << r.err;
    // The library beside build/resources finds them, though the process is java's.
    EXPECT_NE(r.err.find("resources from " TILVANE_RESOURCE_DIR "/"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(scratch + "/data"));
}

TEST_F(LauncherTest, ExitsWithTheGamesStatusAndSaysWhenTheLibraryIsMissing)
{
    const processtest::Result badOption = launch({"--frames", "0"});
    EXPECT_EQ(badOption.status, 2) << badOption.err;
    EXPECT_NE(badOption.err.find("--frames"), std::string::npos) << badOption.err;

    const processtest::Result help = launch({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("--headless"), std::string::npos) << help.out;

    const processtest::Result noLibrary = launch({"--headless"}, scratch);
    EXPECT_EQ(noLibrary.status, 1);
    EXPECT_NE(noLibrary.err.find("-Djava.library.path"), std::string::npos) << noLibrary.err;
}

TEST_F(LauncherTest, OptionsReachTheGameByteForByte)
{
    // A folder name beyond ASCII must arrive as the shell gave it, or the game writes elsewhere.
    // (Under a C locale the VM itself cannot decode it, before the launcher sees it.)
    const std::string data = scratch + "/d\xC3\xA4ta \xE2\x98\x83";
    const processtest::Result r = launch({"--headless", "--frames", "2", "--data-dir", data},
                                         std::filesystem::path(TILVANE_LIBRARY).parent_path(), {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(data)) << r.err;
}

#endif

TEST(LibraryTest, ExportsTheJniEntryPointsAndNothingOfTheEngine)
{
#if defined(TILVANE_LIBRARY)
    void* library = dlopen(TILVANE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* symbol :
         {"JNI_OnLoad", "Java_org_tilvane_game_desktop_Launcher_run",
          "Java_org_tilvane_game_AppActivity_nativeFBShareDialog", "Java_org_tilvane_game_games_Auth_signedInNative"})
        EXPECT_NE(dlsym(library, symbol), nullptr) << symbol;
    // Kept inside: a second copy of the engine must not stand in for another library's symbols.
    EXPECT_EQ(dlsym(library, "_ZN6engine8Director11getInstanceEv"), nullptr);
    EXPECT_EQ(dlsym(library, "_Z7runGameiPPc"), nullptr);
    dlclose(library);
#else
    GTEST_SKIP() << "built without a JDK: no libtilvane.so";
#endif
}

} // namespace
