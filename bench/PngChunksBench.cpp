// Loading a PNG that carries a 60 MB suggested palette (sPLT) right after
// its header, through the game's image loader, against loading the same
// PNG without it, timed in the same iterations. The loader hands its decoder
// only the chunks that make the pixels: the palette costs its reading (the
// file is 60 MB longer), not its parsing. The menu's background is the
// picture; SDL_image alone, handed the whole file, is counted beside once.
#include "BenchClock.h"
#include "engine/images/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string BigEndianBytes(uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string PngChunkOf(const char* type, const std::string& data)
{
    const std::string typed = std::string(type, 4) + data;
    const uLong check = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typed.data()),
                              static_cast<uInt>(typed.size()));
    return BigEndianBytes(static_cast<uint32_t>(data.size())) + typed + BigEndianBytes(static_cast<uint32_t>(check));
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The menu's background from the source tree, and the same file with the
// palette after its header, written to a temporary folder.
class SuggestedPaletteFiles
{
public:
    SuggestedPaletteFiles()
    {
        mFolder = fs::temp_directory_path() / ("rzpngbench-" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
        const std::string plain = ReadBytes(fs::path(RZ_SOURCE_DIR) / "assets/gui/screenback.png");
        // Entries of 8-bit samples, 6 bytes each, as many as 60 MB hold.
        std::string palette = std::string("suggested") + '\0' + '\x08';
        palette.resize(palette.size() + ((60u << 20) - palette.size()) / 6 * 6, '\x33');
        const size_t afterHeader = 33; // signature and header chunk
        const std::string withPalette =
            plain.size() > afterHeader
                ? plain.substr(0, afterHeader) + PngChunkOf("sPLT", palette) + plain.substr(afterHeader)
                : std::string();
        std::ofstream(Plain(), std::ios::binary) << plain;
        std::ofstream(WithPalette(), std::ios::binary) << withPalette;
    }
    ~SuggestedPaletteFiles()
    {
        std::error_code ec;
        fs::remove_all(mFolder, ec);
    }
    std::string Plain() const { return (mFolder / "plain.png").string(); }
    std::string WithPalette() const { return (mFolder / "palette.png").string(); }

private:
    fs::path mFolder;
};

// Seconds to load the file through the game's loader; negative when it
// gives nothing.
double LoadSeconds(const std::string& path)
{
    const auto t0 = Clock::now();
    SDL_Surface* s = LoadImageSurface(path);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(s);
    const bool loaded = s != nullptr;
    SDL_FreeSurface(s);
    return loaded ? Seconds(t0, t1) : -1.0;
}

void BM_LoadPngWithSixtyMegabyteSuggestedPalette(benchmark::State& state)
{
    const SuggestedPaletteFiles files;
    IMG_Init(IMG_INIT_PNG);
    double plain = 0.0;
    double withPalette = 0.0;
    for (auto _ : state) {
        const double a = LoadSeconds(files.Plain());
        const double b = LoadSeconds(files.WithPalette());
        if (a < 0.0 || b < 0.0) {
            state.SkipWithError("a picture did not load");
            break;
        }
        plain += a;
        withPalette += b;
        state.SetIterationTime(b);
    }
    // The decoder handed the whole file, once.
    const auto t0 = Clock::now();
    SDL_Surface* whole = IMG_Load(files.WithPalette().c_str());
    const auto t1 = Clock::now();
    SDL_FreeSurface(whole);
    const double n = static_cast<double>(state.iterations());
    state.counters["with_palette_ms"] = withPalette / n * 1000.0;
    state.counters["without_ms"] = plain / n * 1000.0;
    state.counters["x_without"] = plain > 0.0 ? withPalette / plain : 0.0;
    state.counters["img_load_whole_ms"] = Seconds(t0, t1) * 1000.0;
    state.counters["img_load_whole_x_without"] = plain > 0.0 ? Seconds(t0, t1) / (plain / n) : 0.0;
}
BENCHMARK(BM_LoadPngWithSixtyMegabyteSuggestedPalette)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
