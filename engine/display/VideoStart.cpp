#include "engine/display/VideoStart.h"

#include "engine/files/StderrWriter.h"
#include "engine/process/StartWatch.h"
#include "engine/display/XServerAnswer.h"
#include "engine/display/XcbWaits.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// SDL 2's Linux drivers that show their windows on a screen: the X server,
// the Wayland compositor, the console's own display (KMS/DRM), and the
// framebuffer and board drivers some builds carry. "offscreen", "dummy" and
// "evdev" (the dummy with the console's input) have none.
const char* const kDriversWithScreen[] = {"x11", "wayland", "kmsdrm", "directfb", "rpi", "vivante"};

constexpr size_t kMaxShownBytes = 100;

// How long an X server that refused SDL's connection without a word is
// given to answer the game's own question about why.
constexpr std::chrono::milliseconds kRefusalPatience{3000};

// An environment value as the line shows it: quoted, control characters
// replaced, cut short; "unset" when there is none.
std::string Shown(const char* value)
{
    if (!value)
        return "unset";
    std::string text = "\"";
    const size_t length = std::strlen(value);
    for (size_t i = 0; i < length && i < kMaxShownBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        text += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (length > kMaxShownBytes)
        text += "...";
    return text + "\"";
}

std::string Tried(const char* display, const char* wayland)
{
    return "DISPLAY " + Shown(display) + ", WAYLAND_DISPLAY " + Shown(wayland);
}

bool Set(const char* value)
{
    return value && *value;
}

// Whether the comma-separated list names the driver.
bool ListNames(const std::string& list, const char* driver)
{
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string name = list.substr(start, end - start);
        if (SDL_strcasecmp(name.c_str(), driver) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool IsSocket(const std::string& path)
{
    struct stat info{};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

DisplaysThere LookForDisplays()
{
    DisplaysThere there;
    there.x11 = Set(std::getenv("DISPLAY"));
    // A compositor that started the game may hand it its connection.
    there.wayland = Set(std::getenv("WAYLAND_SOCKET")) ||
                    IsSocket(WaylandSocketPath(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR")));
    struct stat info{};
    there.console = ::stat("/dev/dri", &info) == 0 && S_ISDIR(info.st_mode);
    return there;
}

std::vector<std::string> BuiltDrivers()
{
    std::vector<std::string> built;
    const int count = SDL_GetNumVideoDrivers();
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetVideoDriver(i))
            built.emplace_back(name);
    }
    return built;
}

// Through stderr's writer, after what it holds already (what a library
// said on stderr before, its reason among it); the process's end gives the
// writer its last attempt.
void Say(const std::string& line)
{
    WriteToStderr(line + "\n");
}

} // namespace

bool VideoDriverHasScreen(const char* driver)
{
    if (!driver)
        return false;
    for (const char* known : kDriversWithScreen) {
        if (SDL_strcasecmp(driver, known) == 0)
            return true;
    }
    return false;
}

std::string WaylandSocketPath(const char* waylandDisplay, const char* runtimeDir)
{
    const std::string name = waylandDisplay ? waylandDisplay : "wayland-0";
    if (!name.empty() && name[0] == '/')
        return name;
    if (!runtimeDir || runtimeDir[0] != '/')
        return "";
    return std::string(runtimeDir) + "/" + name;
}

std::string VideoDriversToTry(const std::vector<std::string>& built, const DisplaysThere& there)
{
    std::string list;
    for (const std::string& driver : built) {
        const char* name = driver.c_str();
        if (!VideoDriverHasScreen(name))
            continue;
        if ((SDL_strcasecmp(name, "x11") == 0 && !there.x11) ||
            (SDL_strcasecmp(name, "wayland") == 0 && !there.wayland) ||
            (SDL_strcasecmp(name, "kmsdrm") == 0 && !there.console))
            continue;
        list += (list.empty() ? "" : ",") + driver;
    }
    return list;
}

std::string NoDisplayLine(const NoDisplayFacts& facts)
{
    std::string line = "no display to show the game on: ";
    std::string why;
    if (facts.refused) {
        line += "the X server refused the game";
        if (!facts.refusal.empty())
            why = Shown(facts.refusal.c_str());
    } else if (Set(facts.named)) {
        line += "the video driver named in SDL_VIDEODRIVER, " + Shown(facts.named) + ", can't start";
        if (Set(facts.sdlError))
            why = Shown(facts.sdlError);
    } else if (Set(facts.sdlError)) {
        line += "SDL's video can't start";
        why = Shown(facts.sdlError);
    } else {
        line += "neither an X server nor Wayland nor the console's display could be reached";
    }
    line += " (" + Tried(facts.display, facts.wayland);
    if (!why.empty())
        line += "; " + why;
    return line + "); the game ends";
}

std::string DisplaySilentLine(int seconds, const char* display, const char* wayland)
{
    return "the display has not answered in " + std::to_string(seconds) + " seconds (" + Tried(display, wayland) +
           "); the game goes on waiting for it";
}

bool StartVideo(TStartWatch& watch)
{
    // SDL reads the variable itself; an empty one names nothing.
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool chosen = Set(named);
    const std::string namedList = chosen ? named : "";
    NoDisplayFacts facts;
    facts.named = chosen ? namedList.c_str() : nullptr;
    facts.display = std::getenv("DISPLAY");
    facts.wayland = std::getenv("WAYLAND_DISPLAY");

    std::string ours;
    if (!chosen) {
        ours = VideoDriversToTry(BuiltDrivers(), LookForDisplays());
        if (ours.empty()) {
            Say(NoDisplayLine(facts));
            return false;
        }
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, ours.c_str(), SDL_HINT_OVERRIDE);
    }
    const bool triesX = Set(facts.display) && ListNames(chosen ? namedList : ours, "x11");
    // The X server's silence is measured by its waits and told by the
    // start's silence watch (engine/display/DisplaySilenceWatch.h); another
    // display's only by how long SDL's start takes.
    if (!triesX) {
        watch.WarnIfStillWaiting(std::chrono::seconds(kDisplayPatienceSeconds),
                                 DisplaySilentLine(kDisplayPatienceSeconds, facts.display, facts.wayland));
    }
    bool started = false;
    {
        const TKeepConnectionWords keep;
        // Sound is OpenAL's: SDL's own audio is never started.
        started = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    watch.Answered();
    const std::string reason = started ? "" : SDL_GetError();
    if (!chosen) {
        // The list was the game's for this start only.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (started && (chosen || VideoDriverHasScreen(SDL_GetCurrentVideoDriver())))
        return true;
    SDL_Quit();

    // SDL's word when none of the game's drivers found its display.
    const bool noneReached = !chosen && reason == ours + " not available";
    facts.sdlError = noneReached ? nullptr : reason.c_str();
    if (!started && triesX) {
        // Xlib says no more than that it could not open the display. An X
        // server that refused the game gave its reason in its answer to
        // SDL's connection, which libxcb wrote on stderr (and the game
        // kept); one that gave none is asked once more, by the game itself.
        const std::string words = FailedConnectionWords();
        if (!words.empty()) {
            facts.refused = true;
            facts.refusal = RefusalReason(words);
        } else {
            const XServerAnswer answer = AskXServer(facts.display, kRefusalPatience);
            if (answer.kind == XServerAnswer::Kind::Refused) {
                facts.refused = true;
                facts.refusal = answer.reason;
            }
        }
    }
    Say(NoDisplayLine(facts));
    return false;
}
