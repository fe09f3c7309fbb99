// The board's peak memory against a bare SDL program's, both measured in
// fresh processes of this program, and the bytes of the textures the board
// holds. Run without arguments it starts itself twice and prints:
//   bare_peak_kb, board_peak_kb, above_bare_kb, board_now_kb (resident at
//   the end), textures, texel_kb,
//   alpha/colour map kb, and x_texel_bytes = above_bare / texel bytes.
// With "--bare" it only starts SDL and the renderer; with "--board" it shows
// the board with the shipped picture of the most regions and draws frames.
// The renderer is the benchmark stage's (see BoardStage.h).
#include "BoardStage.h"
#include "engine/images/Texture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// A size line of /proc/self/status ("VmHWM:" the peak resident size so
// far, "VmRSS:" the resident size now), in kB.
long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0)
            return std::strtol(line.c_str() + length, nullptr, 10);
    }
    return -1;
}

long PeakKb()
{
    return StatusKb("VmHWM:");
}

int RunBare()
{
    BareSdlStage stage;
    std::printf("peak_kb %ld\nrenderer %s\n", PeakKb(), BoardStage::RendererName());
    return 0;
}

int RunBoard()
{
    BoardStage stage;
    for (int i = 0; i < 60; ++i)
        BoardStage::Frame();
    const TextureMemory textures = MeasureLiveTextures();
    std::printf("peak_kb %ld\nnow_kb %ld\ntextures %zu\ntexel_kb %zu\nmap_kb %zu\nrenderer %s\n", PeakKb(),
                StatusKb("VmRSS:"), textures.textures, textures.texelBytes / 1024, textures.mapBytes / 1024,
                BoardStage::RendererName());
    return 0;
}

// Runs this program with the argument and reads the "name value" lines it
// prints.
std::map<std::string, std::string> RunChild(const char* self, const char* argument)
{
    std::map<std::string, std::string> values;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return values;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execl(self, self, argument, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    std::istringstream lines(output);
    std::string name, value;
    while (lines >> name >> value)
        values[name] = value;
    return values;
}

double Number(const std::map<std::string, std::string>& values, const char* name)
{
    const auto it = values.find(name);
    return it == values.end() ? -1.0 : std::strtod(it->second.c_str(), nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0)
        return RunBare();
    if (argc > 1 && std::strcmp(argv[1], "--board") == 0)
        return RunBoard();
    const auto bare = RunChild("/proc/self/exe", "--bare");
    const auto board = RunChild("/proc/self/exe", "--board");
    const double barePeak = Number(bare, "peak_kb");
    const double boardPeak = Number(board, "peak_kb");
    const double texel = Number(board, "texel_kb");
    if (barePeak <= 0 || boardPeak <= 0 || texel <= 0) {
        std::fprintf(stderr, "a measuring run failed\n");
        return 1;
    }
    const auto renderer = board.find("renderer");
    std::printf("renderer        %s\n", renderer == board.end() ? "?" : renderer->second.c_str());
    std::printf("bare_peak_kb    %.0f\n", barePeak);
    std::printf("board_peak_kb   %.0f\n", boardPeak);
    std::printf("above_bare_kb   %.0f\n", boardPeak - barePeak);
    std::printf("board_now_kb    %.0f\n", Number(board, "now_kb"));
    std::printf("textures        %.0f\n", Number(board, "textures"));
    std::printf("texel_kb        %.0f\n", texel);
    std::printf("map_kb          %.0f\n", Number(board, "map_kb"));
    std::printf("x_texel_bytes   %.2f\n", (boardPeak - barePeak) / texel);
    return 0;
}
