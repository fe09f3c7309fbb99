#include "fuzz/FuzzEnv.h"

#include "engine/Files.h"
#include "engine/Renderer.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::unique_ptr<TempDataHome> gHome;

// <temporary folder>/work with "assets" linking to the source tree's.
const std::string& AssetsWorkFolder()
{
    static const std::string folder = [] {
        const std::string work = gHome->Path() + "/work";
        mkdir(work.c_str(), 0755);
        if (symlink(RZ_SOURCE_DIR "/assets", (work + "/assets").c_str()) != 0 && errno != EEXIST)
            std::perror("link to the assets folder");
        return work;
    }();
    return folder;
}

void QuietSdlLog(void*, int, SDL_LogPriority, const char*)
{
}

} // namespace

void FuzzSetUp()
{
    if (gHome)
        return;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Readers log every damaged input; the log file takes it, the terminal not.
    SDL_LogSetOutputFunction(QuietSdlLog, nullptr);
    gHome = std::make_unique<TempDataHome>();
    std::atexit([] { gHome.reset(); });
}

void FuzzSetUpWithRenderer()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    FuzzSetUp();
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // Kept to process exit: the texture cache may hold textures of it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    InstallRenderer(SDL_CreateSoftwareRenderer(surface));
}

FuzzAssetsFolder::FuzzAssetsFolder()
{
    FuzzSetUp();
    mOld = open(".", O_RDONLY | O_DIRECTORY);
    if (chdir(AssetsWorkFolder().c_str()) != 0)
        std::perror("chdir to the assets work folder");
}

FuzzAssetsFolder::~FuzzAssetsFolder()
{
    if (mOld >= 0) {
        if (fchdir(mOld) != 0)
            std::perror("chdir back");
        close(mOld);
    }
}

bool FuzzWriteUserFile(const std::string& userName, const uint8_t* data, size_t size)
{
    const std::string path = ResolvePath(userName);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = size == 0 || std::fwrite(data, size, 1, f) == 1;
    return std::fclose(f) == 0 && ok;
}

void FuzzFail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
