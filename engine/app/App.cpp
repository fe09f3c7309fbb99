#include "engine/app/App.h"

#include "engine/app/AppHost.h"
#include "engine/process/ChildSignal.h"
#include "engine/display/Display.h"
#include "engine/display/DisplayLoss.h"
#include "engine/display/DisplaySilenceWatch.h"
#include "engine/display/DriverWatch.h"
#include "engine/app/EngineGlobals.h"
#include "engine/app/LayoutMapping.h"
#include "engine/files/Log.h"
#include "engine/app/MainLoop.h"
#include "engine/files/Platform.h"
#include "engine/process/QuitDeadline.h"
#include "engine/process/QuitSignals.h"
#include "engine/images/Renderer.h"
#include "engine/files/SaveWriter.h"
#include "engine/process/StandardStreams.h"
#include "engine/process/StartWatch.h"
#include "engine/text/Terms.h"
#include "engine/text/Utf.h"
#include "engine/display/VideoStart.h"
#include "engine/display/WindowLoss.h"
#include "engine/work/WorkerWait.h"

#include <SDL.h>
#include <SDL_image.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <unistd.h>

namespace {
const char* const kCompanyFolderName = "Kestrune Games";
const char* const kDefaultGameFolderName = "Rizurude1";

// The text of a key as UTF-8; a key missing from the table stands for itself.
std::string TermText(const std::string& key)
{
    return Utf16ToUtf8(TTerms::Instance()->GetWText(key));
}

// The quit signals were caught by the program's first step for this run:
// the start keeps what they noted since (a signal pending as it began).
bool gSignalsCaughtForThisRun = false;

void LogCurrentFolder()
{
    char buffer[4096];
    const char* folder = getcwd(buffer, sizeof(buffer));
    TLog::Instance()->Printf("Current Directory = %s", folder ? folder : "");
}
} // namespace

bool StartProgram(TAppHost& host, const StartOptions& options)
{
    SetAppHost(&host);
    // The programs the game starts are its own to wait for, whatever the
    // launcher left SIGCHLD at.
    DefaultChildSignal();
    EngineGlobals& g = Globals();
    g.mQuit = false;
    ForgetQuitAsked();
    // From here a hang-up, Ctrl+C or a session's end is a quit with its
    // saves, taken by the start's steps and the frames. Until the first of
    // them, the main thread may wait where it can't look (a display that
    // takes the connection and never answers): the watch ends the start
    // there, with nothing to save, and tells a display that doesn't answer.
    if (!gSignalsCaughtForThisRun)
        CatchQuitSignals();
    gSignalsCaughtForThisRun = false;
    TStartWatch watch;
    g.mMinimized = false;
    std::srand(options.randomSeed != 0 ? options.randomSeed : std::random_device()());

    // An X server that keeps the game waiting without a word, from the
    // connection to the end of the start's steps, is told on stderr (the
    // game goes on waiting for it).
    const TDisplaySilenceWatch silence(
        std::chrono::seconds(kDisplayPatienceSeconds),
        DisplaySilentLine(kDisplayPatienceSeconds, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")));

    PrepareWindowLossWatch();
    PrepareDisplayLossWatch();
    // Without a display the program ends here, before its log and before it
    // takes the user folder: a copy that runs unseen would keep the folder.
    if (!StartVideo(watch))
        return false;

    TPlatform* platform = TPlatform::Instance();
    if (options.keepWorkingDirectory)
        LogCurrentFolder();
    else
        platform->SetWorkingDirectory();

    TTerms::Instance()->Load("termins.xml");

    std::string gameFolder = TermText("gamenamepath");
    // A text table without the key (a damaged or missing "termins.xml")
    // answers the key itself; the player's saves stay where they are. The
    // name is one folder inside the company folder, never a path.
    if (gameFolder.empty() || gameFolder == "gamenamepath")
        gameFolder = kDefaultGameFolderName;
    platform->SetGameFolderName(SafeFolderName(gameFolder, kDefaultGameFolderName));
    platform->SetCompanyFolderName(kCompanyFolderName);
    // One copy of the game at a time writes in a user folder.
    platform->ClaimUserFolder();

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "2");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);

    g.mApp = host.CreateApp();

    g.mDesignWidth = 1366;
    g.mDesignHeight = 768;

    SetupResolution();

    host.PrepareDisplay();

    TLog::Instance()->Printf("mRealResolutionWidth =  %d  mRealResolutionHeight = %d", g.mRealResolutionWidth,
                             g.mRealResolutionHeight);

    SetLayoutMapping(FitLayout(g.mRealResolutionWidth, g.mRealResolutionHeight, GetDesignWidth(), GetDesignHeight()));

    const std::string title = TermText("GameName");
    // Made hidden, shown once its renderer is made (below): SDL waits for a
    // shown window to be mapped, and would wait forever for a window another
    // program destroyed before the watch of its making knew it. Not asked to
    // be maximised: the window has the size the settings give it (and says
    // maximised only when its manager makes it so); whatever size it gets,
    // the layout is fitted into it.
    WatchWindowCreation();
    g.mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 g.mRealResolutionWidth, g.mRealResolutionHeight,
                                 SDL_WINDOW_HIDDEN);

    TLog::Instance()->Printf("create window mRealResolutionWidth =  %d  mRealResolutionHeight = %d",
                             GetWindowWidth(), GetWindowHeight());

    if (!g.mWindow) {
        TLog::Instance()->Printf("SDL_CreateWindow failed: %s", SDL_GetError());
        EndWindowLossWatch();
        return false;
    }
    // The window's connection, on which the game's own looks are made (a
    // lost connection ends the start wherever it is met until the start is
    // done, below).
    WatchDisplayLoss(g.mWindow);
    // The window destroyed by another program while it is made ends the
    // start (engine/display/WindowLoss.h).
    WatchRendererMaking(g.mWindow);
    {
        // A GL driver refused a thread of its own may wait for it for ever.
        const TDriverWait driver("making the renderer");
        CreateRenderer();
    }
    WatchWindowShowing(g.mWindow);
    SDL_ShowWindow(g.mWindow);
    // Once the renderer is made (SDL may have made the window anew for it)
    // and the window shown, before anything is drawn: a window destroyed by
    // another program is a quit from here on, and so is a lost display
    // (before, it ends the start).
    WatchWindowLoss(g.mWindow);
    DisplayLossStartDone();
    UpdateLayoutMapping();
    platform->SetWindow(g.mWindow);
    StartSaveWriter();
    // The start's steps take a quit from here on, and the quit's end watch
    // (when the program runs one) ends the process if they don't in time.
    ArmQuitDeadline(WatchedConnectionSocket());
    watch.Done();

    return host.StartGame();
}

void ShutdownProgram()
{
    EngineGlobals& g = Globals();
    // The quit's saves first, then the rest (the host's FreeGlobals saves
    // nothing new, and waits for the save writer to write everything). The
    // end watch ends the process if the shutdown is held (the window's
    // destruction waits on the display), never because the disk is slow.
    QuitDeadlineShutdownBegun();
    if (TAppHost* host = GetAppHost()) {
        {
            const TQuitSaving saving;
            host->SaveForQuit();
        }
        host->FreeGlobals();
    } else {
        TAppHost().FreeGlobals();
    }
    SetAppHost(nullptr);
    DisplayLossShutdownDone();
    // With the window or the connection gone, nothing more is handed to the
    // video driver: the renderer would flush its batched drawing into the
    // window and wait on the server, the window's destruction and SDL's end
    // would talk to the server. The program ends at once after this.
    if (WindowSystemGone())
        return;
    DestroyRenderer();
    if (g.mWindow) {
        BeforeWindowDestroyed();
        SDL_DestroyWindow(g.mWindow);
    }
    g.mWindow = nullptr;
    EndWindowLossWatch();
    IMG_Quit();
    SDL_Quit();
    EndDisplayLossWatch();
    // The quit signals stay the game's to the end of the process: one that
    // comes now is the quit already under way.
}

namespace {
int RunProgramSteps(TAppHost& host, const StartOptions& options)
{
    // The quit signals a launcher left blocked are the game's again, on
    // every thread it makes; one it received meanwhile is a quit.
    CatchQuitSignals();
    gSignalsCaughtForThisRun = true;
    // Before any descriptor is made: none of the game's takes the place of a
    // standard stream the launcher left closed.
    OpenClosedStandardStreams();
    // A quit ends the process in time from the start's steps to the end of
    // the shutdown, whatever holds the main thread.
    auto deadline = std::make_unique<TQuitDeadline>();
    if (!StartProgram(host, options))
        return 1;
    Globals().mLastTicks = SDL_GetTicks();
    while (!Globals().mQuit)
        RunFrame();
    ShutdownProgram();
    deadline.reset();
    // A worker that never came back may still be inside a library: the
    // process's exit handlers would free what it uses under it. With the
    // window system gone, SDL's video was not ended and Xlib's and the GL
    // driver's exit handlers would talk to the server. Everything the
    // program keeps is saved and closed by now.
    if (AbandonedWorkers() > 0 || WindowSystemGone()) {
        std::fflush(nullptr);
        _exit(0);
    }
    return 0;
}

// How long the line of a start that can't go on waits for the log.
constexpr std::chrono::milliseconds kLastLinePatience{250};
} // namespace

int RunProgram(TAppHost& host, const StartOptions& options)
{
    try {
        return RunProgramSteps(host, options);
    } catch (const std::bad_alloc&) {
        // The system gave no more memory to the game's own code (an address
        // space limit, a machine out of memory): one line, the saves already
        // handed to the writer written, and the process ends where it is,
        // its objects left as the failure found them.
        TLog::WriteLast("Not enough memory: the game cannot go on", kLastLinePatience);
        try {
            StopSaveWriter();
        } catch (const std::exception&) {
        }
        std::fflush(nullptr);
        _exit(1);
    }
}
