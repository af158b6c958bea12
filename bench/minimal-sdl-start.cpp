// The yardstick of the game's start-up time: the least an SDL2 program does to show a picture of
// the game. It starts SDL video on the dummy driver (as the game's headless runs do), decodes one
// of the game's sprite-sheet PNGs, turns it into a texture of the frame's pixel format, draws it
// once into a 405 x 720 software frame and ends. It writes the wall-clock moment of its drawn frame
// to stderr, as the game does with --verbose; tools/bench-start.sh runs it next to
// `tilvane --headless --frames 1 --verbose`.
//
// Usage: tilvane-minimal-sdl-start PICTURE.png   (exit 0 when the frame was drawn)

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <ctime>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s PICTURE.png\n", argv[0]);
        return 2;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    int status = 1;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 405, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = frame != nullptr ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    SDL_Surface* loaded = renderer != nullptr ? IMG_Load(argv[1]) : nullptr;
    SDL_Surface* picture = loaded != nullptr ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_Texture* texture = picture != nullptr ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
    if (texture != nullptr)
    {
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(stderr, "first frame done at %lld.%09ld s (wall clock)\n", static_cast<long long>(now.tv_sec),
                     now.tv_nsec);
        status = 0;
    }
    else
    {
        std::fprintf(stderr, "cannot draw %s: %s\n", argv[1], SDL_GetError());
    }
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(loaded);
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
    IMG_Quit();
    SDL_Quit();
    return status;
}
