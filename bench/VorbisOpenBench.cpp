// Opening a sound as the game does (TOggFile::Open: the check of its
// headers, then vorbisfile's open), next to vorbisfile's own ov_open of the
// intact file, alternating in the same run. Each benchmark reports
// game/vorbisfile as "ratio". The files: sounds/gamename.ogg followed by 0,
// 20 or 200 MB of zeros (sparse: nothing is written), 4,000 copies of
// sounds/btnmousedown.ogg chained as links of one file (14 MB), and
// music/mainmenu.ogg and music/music1b.ogg chained as two links with 0, 20
// or 200 MB of zeros between them (sparse), beside vorbisfile's open of the
// two links back to back. And, opened and read to the end beside vorbisfile
// opening and reading the same file: 10,000 copies of
// sounds/btnmousedown.ogg chained (35 MB), and music/mainmenu.ogg with a
// million pages that carry nothing (27 bytes each) after its fourth page;
// each also reports the heap each one held right after its open
// (game_held_kb, vorbisfile_held_kb) and game/vorbisfile as "held_ratio".
// Links of no sound (an encoder's output for a sound of no samples: its
// headers and one packet that decodes to none), 1,000 or 10,000 of them
// chained before 3 s of tone: their open beside vorbisfile's, and a loop
// (from the start to the end again, after a first pass) beside vorbisfile's
// raw seek to the start and reading to the end. And the shipped menu music
// with 100,000 or a million beginning pages of other streams (37 bytes
// each, each stream whole in its page) after its first page: the game's
// open (which refuses it) beside vorbisfile's open of the music alone
// (vorbisfile's own open of such a file grows with the square of the
// streams: minutes for the million).
#include "sound/OggStream.h"
#include "support/OggPages.h"
#include "support/VorbisEncode.h"

#include "BenchClock.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <malloc.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kChainedLinks = 4000;
constexpr int kManyLinks = 10000;
constexpr size_t kEmptyPages = 1000000;

// The file with count beginning pages of streams of other serial numbers
// after its first page, each stream whole in its one packet (not Vorbis).
std::vector<uint8_t> WithStreamsBegun(const std::vector<uint8_t>& file, size_t count)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    unsigned char body[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a', 0, 0};
    ogg_packet packet{};
    packet.packet = body;
    packet.bytes = sizeof body;
    packet.b_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    std::vector<uint8_t> model;
    if (ogg_stream_flush(&stream, &page)) {
        model.assign(page.header, page.header + page.header_len);
        model.insert(model.end(), page.body, page.body + page.body_len);
    }
    ogg_stream_clear(&stream);
    const size_t first = OggPageEnds(file).at(0);
    std::vector<uint8_t> out(file.begin(), file.begin() + static_cast<long>(first));
    out.reserve(file.size() + count * model.size());
    for (size_t i = 0; i < count; ++i) {
        const uint32_t serial = static_cast<uint32_t>(i + 2);
        for (int b = 0; b < 4; ++b)
            model[14 + b] = static_cast<uint8_t>(serial >> (8 * b));
        ogg_page copy{model.data(), 27 + model[26], model.data() + 27 + model[26],
                      static_cast<long>(model.size()) - 27 - model[26]};
        ogg_page_checksum_set(&copy);
        out.insert(out.end(), model.begin(), model.end());
    }
    out.insert(out.end(), file.begin() + static_cast<long>(first), file.end());
    return out;
}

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
        WriteBytes(Path("manylinks.ogg"),
                   ChainOggLinks(std::vector<std::vector<uint8_t>>(kManyLinks, ReadBytes(sounds / "btnmousedown.ogg"))));
        WriteBytes(Path("emptypages.ogg"), WithEmptyOggPages(first, 3, kEmptyPages));
        WriteBytes(Path("mainmenu.ogg"), first);
        const std::vector<uint8_t> empty = EncodeVorbis(1, 22050, 0.3f, 0);
        const std::vector<uint8_t> tone = EncodeVorbisTone(22050, 3 * 22050, {0.3f});
        for (int links : {1000, 10000}) {
            std::vector<std::vector<uint8_t>> chain(static_cast<size_t>(links), empty);
            chain.push_back(tone);
            WriteBytes(Path("silent" + std::to_string(links) + ".ogg"), ChainOggLinks(chain));
        }
        for (int streams : {100000, 1000000})
            WriteBytes(Path("streams" + std::to_string(streams) + ".ogg"),
                       WithStreamsBegun(first, static_cast<size_t>(streams)));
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

// The heap in use, in bytes.
long HeapInUse()
{
    return static_cast<long>(mallinfo2().uordblks);
}

// vorbisfile alone opens the file, and with held given reads it to its end
// and tells the heap it held right after the open.
bool VorbisfileOpen(const std::string& path, long* held = nullptr)
{
    const long before = HeapInUse();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    OggVorbis_File decoder;
    if (ov_open(file, &decoder, nullptr, 0) < 0) {
        std::fclose(file);
        return false;
    }
    if (held) {
        *held = HeapInUse() - before;
        static char block[49152];
        int section = 0;
        for (int errors = 0; errors < 8;) {
            const long n = ov_read(&decoder, block, sizeof block, 0, 2, 1, &section);
            if (n == 0)
                break;
            errors = n < 0 ? errors + 1 : 0;
        }
    }
    ov_clear(&decoder);
    return true;
}

// Times base and game one after the other at each iteration, and reports
// their times and game/vorbisfile as "ratio".
void TimeBeside(benchmark::State& state, const std::function<bool()>& base, const std::function<bool()>& game)
{
    double gameSeconds = 0.0;
    double baseSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool baseDone = base();
        const auto t1 = Clock::now();
        const bool gameDone = game();
        const auto t2 = Clock::now();
        if (!baseDone || !gameDone) {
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

void OpenBeside(benchmark::State& state, const std::string& game, const std::string& baseline)
{
    TimeBeside(state, [&] { return VorbisfileOpen(baseline); }, [&] { return GameOpen(game); });
}

// Opens the file as the game does and reads it to its end; the heap it held
// right after the open.
bool GameOpenAndRead(const std::string& path, long& held)
{
    const long before = HeapInUse();
    std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
    held = HeapInUse() - before;
    if (!ogg)
        return false;
    static char block[49152];
    for (int errors = 0; errors < 8;) {
        const long n = ogg->Read(block, sizeof block);
        if (n == 0)
            break;
        errors = n < 0 ? errors + 1 : 0;
    }
    return true;
}

void ReadBeside(benchmark::State& state, const std::string& path)
{
    long gameHeld = 0;
    long baseHeld = 0;
    TimeBeside(state, [&] { return VorbisfileOpen(path, &baseHeld); },
               [&] { return GameOpenAndRead(path, gameHeld); });
    state.counters["game_held_kb"] = static_cast<double>(gameHeld) / 1024.0;
    state.counters["vorbisfile_held_kb"] = static_cast<double>(baseHeld) / 1024.0;
    state.counters["held_ratio"] = baseHeld > 0 ? static_cast<double>(gameHeld) / static_cast<double>(baseHeld) : 0.0;
}

void BM_SoundReadManyLinks(benchmark::State& state)
{
    ReadBeside(state, Files().Path("manylinks.ogg"));
}
BENCHMARK(BM_SoundReadManyLinks)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SoundReadEmptyPages(benchmark::State& state)
{
    ReadBeside(state, Files().Path("emptypages.ogg"));
}
BENCHMARK(BM_SoundReadEmptyPages)->Unit(benchmark::kMillisecond)->Iterations(2);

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

// Argument: links of no sound before the tone.
void BM_SoundOpenSilentLinks(benchmark::State& state)
{
    const std::string path = Files().Path("silent" + std::to_string(state.range(0)) + ".ogg");
    OpenBeside(state, path, path);
}
BENCHMARK(BM_SoundOpenSilentLinks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Reads from where the decoder stands to the end.
void ReadToEnd(const std::function<long(char*, int)>& read)
{
    static char block[49152];
    for (int errors = 0; errors < 8;) {
        const long n = read(block, sizeof block);
        if (n == 0)
            break;
        errors = n < 0 ? errors + 1 : 0;
    }
}

// Argument: links of no sound before the tone. One loop of the music: back
// to the start and read to the end, after a first pass of each.
void BM_SoundLoopSilentLinks(benchmark::State& state)
{
    const std::string path = Files().Path("silent" + std::to_string(state.range(0)) + ".ogg");
    std::unique_ptr<TOggFile> ogg = TOggFile::Open(path);
    FILE* file = std::fopen(path.c_str(), "rb");
    OggVorbis_File decoder;
    if (!ogg || !file || ov_open(file, &decoder, nullptr, 0) < 0) {
        if (file)
            std::fclose(file);
        state.SkipWithError("a file did not open");
        return;
    }
    int section = 0;
    const auto vorbisfileRead = [&](char* dst, int size) { return ov_read(&decoder, dst, size, 0, 2, 1, &section); };
    const auto gameRead = [&](char* dst, int size) { return ogg->Read(dst, size); };
    ReadToEnd(vorbisfileRead);
    ReadToEnd(gameRead);
    TimeBeside(
        state,
        [&] {
            ov_raw_seek(&decoder, 0);
            ReadToEnd(vorbisfileRead);
            return true;
        },
        [&] {
            ogg->Rewind();
            ReadToEnd(gameRead);
            return true;
        });
    ov_clear(&decoder);
}
BENCHMARK(BM_SoundLoopSilentLinks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Argument: streams begun after the music's first page. The game's open
// (refused) beside vorbisfile's open of the music alone.
void BM_SoundOpenManyStreams(benchmark::State& state)
{
    const std::string path = Files().Path("streams" + std::to_string(state.range(0)) + ".ogg");
    const std::string alone = Files().Path("mainmenu.ogg");
    TimeBeside(state, [&] { return VorbisfileOpen(alone); },
               [&] {
                   GameOpen(path);
                   return true;
               });
    state.counters["file_mb"] = static_cast<double>(fs::file_size(path)) / (1 << 20);
}
BENCHMARK(BM_SoundOpenManyStreams)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
