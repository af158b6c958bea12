// `tilvane --gallery`: every frame of both sheets on one screen, with its name, saved headless.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs the built game as a child process that saves its gallery as a PNG, then judges that picture
// by its size and its number of distinct colours.
extern char** environ;

namespace
{

// Gives the child's exit status, or -1 when it could not be spawned or was ended by a signal.
int runTilvane(const std::vector<std::string>& args)
{
    std::vector<std::string> all{TILVANE_EXE};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers reach into the strings of `all`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, TILVANE_EXE, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GalleryTest, HeadlessGalleryScreenshotShowsTheArt)
{
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "tilvane-gallery-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data());
    const std::string shot = (dir / "gallery.png").string();
    ASSERT_EQ(runTilvane({"--headless", "--gallery", "--frames", "2", "--data-dir", dir.string(), "--screenshot", shot}),
              0);
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(picture->w, 405);
    EXPECT_EQ(picture->h, 720);
    // The sheets hold ten tile colours and many buttons: a blank or failed gallery has a handful.
    std::set<uint32_t> colours;
    // Samples 135 x 240 pixels. The mask drops each channel's low four bits, so 0x12 and 0x1f
    // count as one shade; pitch is in bytes, hence the division by 4.
    for (int y = 0; y < picture->h; y += 3)
        for (int x = 0; x < picture->w; x += 3)
            colours.insert(static_cast<const uint32_t*>(picture->pixels)[y * (picture->pitch / 4) + x] & 0xf0f0f0u);
    EXPECT_GT(colours.size(), 60u);
    SDL_FreeSurface(picture);
    std::filesystem::remove_all(dir);
}

} // namespace
