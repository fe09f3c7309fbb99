// A bare SDL program to its first presented frame, the baseline of the
// game's start-up in fresh processes (tools/measure_startup.py): SDL's
// video, the window and renderer the game asks for at the desktop's size,
// one cleared frame presented. Prints the same line as the game's
// (bench/startup/FirstFrame.cpp) and ends at once.
#include <SDL.h>

#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

long long Nanoseconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "2");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
        desktop.w = 1366;
        desktop.h = 768;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, desktop.w,
                                          desktop.h, SDL_WINDOW_SHOWN | SDL_WINDOW_MAXIMIZED);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE)
               : nullptr;
    if (window && !renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        std::fprintf(stderr, "no renderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const long long shown = Nanoseconds(CLOCK_MONOTONIC);
    const long long mainCpu = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    const long long processCpu = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    std::printf("first_frame %lld main_cpu %lld process_cpu %lld\n", shown, mainCpu, processCpu);
    std::fflush(stdout);
    _exit(0);
}
