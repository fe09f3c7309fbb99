// Opening a sound as the game does (TOggFile::Open: the check of its
// headers, then vorbisfile's open), next to vorbisfile's own ov_open of the
// intact file, alternating in the same run. Each benchmark reports
// game/vorbisfile as "ratio". The files: sounds/gamename.ogg followed by 0,
// 20 or 200 MB of zeros (sparse: nothing is written), 4,000 copies of
// sounds/btnmousedown.ogg chained as links of one file (14 MB), and
// music/mainmenu.ogg and music/music1b.ogg chained as two links with 0, 20
// or 200 MB of zeros between them (sparse), beside vorbisfile's open of the
// two links back to back.
#include "sound/OggStream.h"
#include "support/OggPages.h"

#include "BenchClock.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kChainedLinks = 4000;

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The files, in a temporary folder removed at the end.
class SoundFiles
{
public:
    SoundFiles()
    {
        mFolder = fs::temp_directory_path() / ("rzbench-vorbis-" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
        const fs::path sounds = fs::path(RZ_SOURCE_DIR) / "assets/sounds";
        const std::vector<uint8_t> sound = ReadBytes(sounds / "gamename.ogg");
        WriteBytes(Path("intact.ogg"), sound);
        for (int mb : {20, 200}) {
            const std::string path = Path("tail" + std::to_string(mb) + ".ogg");
            WriteBytes(path, sound);
            if (::truncate(path.c_str(), static_cast<off_t>(sound.size()) + (static_cast<off_t>(mb) << 20)) != 0)
                std::perror(path.c_str());
        }
        const fs::path music = fs::path(RZ_SOURCE_DIR) / "assets/music";
        const std::vector<uint8_t> first = ReadBytes(music / "mainmenu.ogg");
        const std::vector<uint8_t> links = ChainOggLinks({first, ReadBytes(music / "music1b.ogg")});
        WriteBytes(Path("parted0.ogg"), links);
        for (int mb : {20, 200}) {
            const std::string path = Path("parted" + std::to_string(mb) + ".ogg");
            const off_t hole = static_cast<off_t>(first.size()) + (static_cast<off_t>(mb) << 20);
            WriteBytes(path, std::vector<uint8_t>(links.begin(), links.begin() + static_cast<long>(first.size())));
            if (::truncate(path.c_str(), hole) != 0)
                std::perror(path.c_str());
            std::ofstream(path, std::ios::binary | std::ios::app)
                .write(reinterpret_cast<const char*>(links.data() + first.size()),
                       static_cast<std::streamsize>(links.size() - first.size()));
        }
        WriteBytes(Path("chained.ogg"),
                   ChainOggLinks(std::vector<std::vector<uint8_t>>(kChainedLinks, ReadBytes(sounds / "btnmousedown.ogg"))));
    }
    ~SoundFiles() { fs::remove_all(mFolder); }

    std::string Path(const std::string& name) const { return (mFolder / name).string(); }

private:
    fs::path mFolder;
};

SoundFiles& Files()
{
    static SoundFiles files;
    return files;
}

bool GameOpen(const std::string& path)
{
    return TOggFile::Open(path) != nullptr;
}

bool VorbisfileOpen(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    OggVorbis_File decoder;
    if (ov_open(file, &decoder, nullptr, 0) < 0) {
        std::fclose(file);
        return false;
    }
    ov_clear(&decoder);
    return true;
}

void OpenBeside(benchmark::State& state, const std::string& game, const std::string& baseline)
{
    double gameSeconds = 0.0;
    double baseSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool base = VorbisfileOpen(baseline);
        const auto t1 = Clock::now();
        const bool opened = GameOpen(game);
        const auto t2 = Clock::now();
        if (!base || !opened) {
            state.SkipWithError("a file did not open");
            return;
        }
        baseSeconds += Seconds(t0, t1);
        gameSeconds += Seconds(t1, t2);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game_ms"] = gameSeconds / n * 1e3;
    state.counters["vorbisfile_ms"] = baseSeconds / n * 1e3;
    state.counters["ratio"] = baseSeconds > 0.0 ? gameSeconds / baseSeconds : 0.0;
}

// Argument: megabytes of zeros after the sound's last page.
void BM_SoundOpenWithTail(benchmark::State& state)
{
    const int mb = static_cast<int>(state.range(0));
    const std::string intact = Files().Path("intact.ogg");
    OpenBeside(state, mb == 0 ? intact : Files().Path("tail" + std::to_string(mb) + ".ogg"), intact);
}
BENCHMARK(BM_SoundOpenWithTail)->Arg(0)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_SoundOpenChainedLinks(benchmark::State& state)
{
    const std::string chained = Files().Path("chained.ogg");
    OpenBeside(state, chained, chained);
}
BENCHMARK(BM_SoundOpenChainedLinks)->Unit(benchmark::kMillisecond);

// Argument: megabytes of zeros between the two links.
void BM_SoundOpenLinksParted(benchmark::State& state)
{
    OpenBeside(state, Files().Path("parted" + std::to_string(state.range(0)) + ".ogg"), Files().Path("parted0.ogg"));
}
BENCHMARK(BM_SoundOpenLinksParted)->Arg(0)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
