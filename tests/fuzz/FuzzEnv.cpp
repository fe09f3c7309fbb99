#include "fuzz/FuzzEnv.h"

#include "engine/files/Files.h"
#include "engine/images/Renderer.h"
#include "support/PngBytes.h"
#include "support/TestEnv.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::unique_ptr<TempDataHome> gHome;

void QuietSdlLog(void*, int, SDL_LogPriority, const char*)
{
}

// A small picture for the picture reader: an id image of three regions
// with the key colours 10.20.30, 40.50.60 and 70.80.90, its outline and
// their previews, as "assets/fuzz/pic...".
void WriteFuzzPicture(const std::string& folder)
{
    const auto write = [&](const std::string& name, bool outline) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!s)
            return;
        for (int y = 0; y < 30; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < 40; ++x) {
                uint8_t r = 10, g = 20, b = 30, a = 255;
                if (x >= 20) {
                    r = y < 15 ? 40 : 70;
                    g = y < 15 ? 50 : 80;
                    b = y < 15 ? 60 : 90;
                }
                if (x == 19)
                    r = g = b = 0;
                if (outline)
                    a = x == 19 ? 255 : 0;
                row[x] = SDL_MapRGBA(s->format, r, g, b, a);
            }
        }
        IMG_SavePNG(s, (folder + "/" + name).c_str());
        SDL_FreeSurface(s);
    };
    mkdir(folder.c_str(), 0755);
    write("pic.png", false);
    write("picprev.png", false);
    write("pic_line.png", true);
    write("pic_lineprev.png", true);
}

std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Damaged images beside the small picture: "cut_big.png" declares 8000 x
// 8000 pixels but holds the data of eight rows, "cut_small.png" is the
// picture cut off in the middle of its data. "clip.ogv" is a copy of a
// shipped clip, for video objects of rooms whose folder is "fuzz/".
void WriteFuzzDamaged(const std::string& folder)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8000, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    if (s) {
        SDL_FillRect(s, nullptr, 0xFF336699u);
        IMG_SavePNG(s, (folder + "/cut_big.png").c_str());
        SDL_FreeSurface(s);
    }
    std::string big = ReadBytes(folder + "/cut_big.png");
    // Signature (8), IHDR length and type (8), width (4), height (4).
    if (big.size() > 33) {
        const uint32_t height = 8000;
        for (int i = 0; i < 4; ++i)
            big[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 255u);
        const uint32_t crc = PngChunkCrc(big, 12, 17);
        for (int i = 0; i < 4; ++i)
            big[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 255u);
        WriteBytes(folder + "/cut_big.png", big);
    }
    const std::string small = ReadBytes(folder + "/pic.png");
    WriteBytes(folder + "/cut_small.png", small.substr(0, small.size() / 2));
    WriteBytes(folder + "/clip.ogv", ReadBytes(RZ_SOURCE_DIR "/assets/rooms/samples/ghosts/ball.ogv"));
}

// <temporary folder>/work/assets: a link to every entry of the game's
// assets folder, plus "fuzz/" with the small picture.
const std::string& AssetsWorkFolder()
{
    static const std::string folder = [] {
        const std::string work = gHome->Path() + "/work";
        const std::string assets = work + "/assets";
        mkdir(work.c_str(), 0755);
        mkdir(assets.c_str(), 0755);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(RZ_SOURCE_DIR "/assets", ec)) {
            const std::string link = assets + "/" + entry.path().filename().string();
            if (symlink(entry.path().c_str(), link.c_str()) != 0 && errno != EEXIST)
                std::perror("link to an asset");
        }
        WriteFuzzPicture(assets + "/fuzz");
        WriteFuzzDamaged(assets + "/fuzz");
        return work;
    }();
    return folder;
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
