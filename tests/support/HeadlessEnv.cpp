// Every test program runs headless: no display, no sound card. Set before
// main() so SDL and OpenAL see it at their first use; a value already in the
// environment wins.
#include <cstdlib>

namespace {
struct HeadlessEnv {
    HeadlessEnv()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
};
const HeadlessEnv gHeadlessEnv;
} // namespace
