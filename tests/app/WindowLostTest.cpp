// The game window destroyed by another X client (as `xdotool windowclose`
// does), the X server stopped (a desktop session's end) and the game's
// connection killed by another client (as `xkill -id` does) are each a quit
// like any other, wherever the game is: the settings are saved, a stroke
// held keeps its regions, the program ends with exit code 0, and the next
// start on the same user folder works. The game runs under an X server of
// the test's own, in a child process (so a freeze is caught below and a
// crash shows as a signal): the built program itself, which shows its main
// menu on its own, or a copy of this process that goes to the screen of the
// case with the frames of the tests, then runs the frames in real time as
// the program does, until it quits. The window is destroyed, and the
// connection killed, on a connection of their own to the same server:
// another X client to the server. The copy waits between two frames while
// its server goes or its connection is killed, and destroys its window
// itself there; the built program is left to the test at any moment.
// In one case the copy asks only the frame's look until it sees the window
// gone, and SDL must still get the window's other events after it.
// (Mesa's software GL driver, asked to present a frame in a window that went
// in the middle of that frame, copies past its buffers: the frame looks once
// more just before it presents, which leaves a far shorter moment, but no
// test could pin that moment down.)
// The display can also end inside the GL driver's own requests, where
// nothing checks what the server answered: the cases "inside" end it from
// within the driver's read of the window's size or its put of a frame's
// image (tests/support/displaycut, preloaded into the built program and
// linked into this one), in the main menu, mid-stroke, and while the
// renderer is made; and within the query of the shared-memory extension
// that the driver's software screen makes on libxcb directly, which reads
// the reply a lost connection never gave. The last is a loss during the start: the program ends
// with exit code 1 and one line, and nothing in the user folder but its log
// changes. The window destroyed from within those requests is met the same
// way (the driver takes its failed size read as it is).
#include "engine/files/Platform.h"
#include "engine/process/StartSteps.h"
#include "engine/display/WindowLoss.h"
#include "game/RoadSupport.h"
#include "game/screens/HelpWindow.h"
#include "game/screens/LevelComplete.h"
#include "game/screens/OptionsWindow.h"
#include "support/CaseNames.h"
#include "support/displaycut/DisplayCut.h"
#include "support/FolderStamps.h"
#include "support/HangGuard.h"
#include "support/VirtualXServer.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

enum class Screen { Start, Logos, MainMenu, Options, Help, Map, Board, BoardMidStroke, LevelComplete, RendererMade };

// How the game's session with the X server ends.
enum class Loss {
    WindowDestroyed,
    // The server ends: every connection to it closes.
    ServerStopped,
    // Another client has the server close the game's connection.
    ConnectionKilled,
};

struct LostCase
{
    const char* label;
    Screen screen;
    // The renderer SDL is asked for: empty for its own choice.
    const char* renderer;
    // The built program, left to itself until its main menu shows.
    bool builtProgram = false;
    Loss loss = Loss::WindowDestroyed;
    // The copy asks the frame's look, and nothing else, until the look has
    // seen the window go; then SDL must still get the window's other
    // events (it was hidden before it was destroyed).
    bool lookFirst = false;
    // The loss is met inside this request of the GL driver ("XGetGeometry",
    // or "XPutImage" for either image put), made by the server's end or the
    // connection's kill there; null: from outside, between two frames.
    const char* inside = nullptr;
    // The program started once before: its settings are on disk.
    bool savedSettings = false;
};

void PrintTo(const LostCase& c, std::ostream* os)
{
    *os << c.label;
}

const LostCase kLostCases[] = {
    {"TheProgramInItsMainMenu", Screen::MainMenu, "software", true},
    {"AtTheLogos", Screen::Logos, ""},
    {"InTheMainMenu", Screen::MainMenu, ""},
    {"InTheMainMenuDrawnBySoftware", Screen::MainMenu, "software"},
    {"OnAHelpPage", Screen::Help, ""},
    {"OnTheBoardMidPlay", Screen::Board, ""},
    {"OnTheBoardDrawnBySoftware", Screen::Board, "software"},
    {"SeenByTheFramesLookOnTheBoard", Screen::Board, "software", false, Loss::WindowDestroyed, true},
    {"OverTheLevelCompleteWindow", Screen::LevelComplete, ""},
    {"MidStroke", Screen::BoardMidStroke, ""},
    {"TheProgramsServerStoppedInItsMainMenu", Screen::MainMenu, "", true, Loss::ServerStopped},
    {"TheProgramsServerStoppedInItsMainMenuDrawnBySoftware", Screen::MainMenu, "software", true,
     Loss::ServerStopped},
    {"TheProgramsConnectionKilledInItsMainMenu", Screen::MainMenu, "", true, Loss::ConnectionKilled},
    {"TheProgramsConnectionKilledInItsMainMenuDrawnBySoftware", Screen::MainMenu, "software", true,
     Loss::ConnectionKilled},
    {"ServerStoppedDuringTheStart", Screen::Start, "", false, Loss::ServerStopped},
    {"ServerStoppedAtTheLogos", Screen::Logos, "", false, Loss::ServerStopped},
    {"ConnectionKilledInTheOptions", Screen::Options, "", false, Loss::ConnectionKilled},
    {"ServerStoppedOnTheMapAsItOpens", Screen::Map, "", false, Loss::ServerStopped},
    {"ServerStoppedMidStroke", Screen::BoardMidStroke, "", false, Loss::ServerStopped},
    {"ServerStoppedMidStrokeDrawnBySoftware", Screen::BoardMidStroke, "software", false, Loss::ServerStopped},
    {"ConnectionKilledMidStroke", Screen::BoardMidStroke, "", false, Loss::ConnectionKilled},
    {"ConnectionKilledOverTheLevelCompleteWindow", Screen::LevelComplete, "", false, Loss::ConnectionKilled},
    {"InsideTheSizeReadServerStoppedInTheProgramsMainMenu", Screen::MainMenu, "", true, Loss::ServerStopped, false,
     "XGetGeometry"},
    {"InsideTheImagePutServerStoppedInTheProgramsMainMenu", Screen::MainMenu, "", true, Loss::ServerStopped, false,
     "XPutImage"},
    {"InsideTheImagePutConnectionKilledInTheProgramsMainMenuWithSettingsSaved", Screen::MainMenu, "", true,
     Loss::ConnectionKilled, false, "XPutImage", true},
    {"InsideTheSizeReadConnectionKilledInTheProgramsMainMenuDrawnBySoftware", Screen::MainMenu, "software", true,
     Loss::ConnectionKilled, false, "XGetGeometry"},
    {"InsideTheImagePutServerStoppedInTheProgramsMainMenuDrawnBySoftwareWithSettingsSaved", Screen::MainMenu,
     "software", true, Loss::ServerStopped, false, "XPutImage", true},
    {"InsideTheImagePutServerStoppedMidStroke", Screen::BoardMidStroke, "", false, Loss::ServerStopped, false,
     "XPutImage"},
    {"InsideTheSizeReadConnectionKilledMidStrokeDrawnBySoftware", Screen::BoardMidStroke, "software", false,
     Loss::ConnectionKilled, false, "XGetGeometry"},
    {"InsideTheSizeReadWindowDestroyedInTheProgramsMainMenu", Screen::MainMenu, "", true, Loss::WindowDestroyed,
     false, "XGetGeometry"},
    {"InsideTheSizeReadWindowDestroyedInTheProgramsMainMenuDrawnBySoftware", Screen::MainMenu, "software", true,
     Loss::WindowDestroyed, false, "XGetGeometry"},
    {"InsideTheImagePutWindowDestroyedMidStroke", Screen::BoardMidStroke, "", false, Loss::WindowDestroyed, false,
     "XPutImage"},
    {"InsideTheSizeReadServerStoppedAsTheProgramMakesItsRenderer", Screen::RendererMade, "", true,
     Loss::ServerStopped, false, "XGetGeometry"},
    {"InsideTheSizeReadWindowDestroyedAsTheProgramMakesItsRenderer", Screen::RendererMade, "", true,
     Loss::WindowDestroyed, false, "XGetGeometry"},
    {"InsideTheSizeReadConnectionKilledAsTheProgramMakesItsRendererWithSettingsSaved", Screen::RendererMade,
     "software", true, Loss::ConnectionKilled, false, "XGetGeometry", true},
    {"InsideTheDriversShmQueryServerStoppedAsTheProgramMakesItsRenderer", Screen::RendererMade, "", true,
     Loss::ServerStopped, false, "xcb_query_extension"},
    {"InsideTheDriversShmQueryConnectionKilledAsTheProgramMakesItsRendererDrawnBySoftwareWithSettingsSaved",
     Screen::RendererMade, "software", true, Loss::ConnectionKilled, false, "xcb_query_extension", true},
};

// The start's step after which the copy lost during the start hands over:
// the settings are read by then, so the quit writes them.
constexpr const char* kStartStepLost = "load userinfo complete";

// What the child process ends with when it could not reach its screen, and
// when the frame's look took from SDL an event that was not its own.
constexpr int kNotReached = 3;
constexpr int kLookTookEvents = 4;
// How long the child may take to end once its window is gone, and the
// built program to show its main menu: only a freeze gets there.
constexpr int kLostWaitSteps = 2400; // 50 ms each: two minutes

// In the child: what it needs to hand over, within the start's steps too.
struct HandOverState
{
    int tell = -1;
    int go = -1;
    std::string display;
    // The copy destroys its window itself once told to go on (not when the
    // window goes inside the driver's request).
    bool destroysWindow = false;
    bool done = false;
};
HandOverState gHandOver;

void HandOver()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(Globals().mWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        _exit(kNotReached);
    const unsigned long window = info.info.x11.window;
    if (write(gHandOver.tell, &window, sizeof(window)) != static_cast<ssize_t>(sizeof(window)))
        _exit(kNotReached);
    close(gHandOver.tell);
    char word = 0;
    if (read(gHandOver.go, &word, 1) != 1)
        _exit(kNotReached);
    close(gHandOver.go);
    if (gHandOver.destroysWindow) {
        ::Display* other = XOpenDisplay(gHandOver.display.c_str());
        if (!other)
            _exit(kNotReached);
        XDestroyWindow(other, window);
        XSync(other, False);
        XCloseDisplay(other);
    }
    gHandOver.done = true;
}

void HandOverAtTheStep(const char* step)
{
    if (!gHandOver.done && std::string(step) == kStartStepLost)
        HandOver();
}

// The top-level window of the process on the server, 0 while there is none.
unsigned long WindowOfProcess(const std::string& display, pid_t pid)
{
    ::Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return 0;
    unsigned long found = 0;
    const Atom pidAtom = XInternAtom(x, "_NET_WM_PID", True);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (pidAtom != None && XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const bool read = XGetWindowProperty(x, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                                 &items, &after, &data) == Success;
            // A 32-bit property comes as a long.
            if (read && data && format == 32 && items == 1 &&
                *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid))
                found = children[i];
            if (data)
                XFree(data);
        }
        if (children)
            XFree(children);
    }
    XCloseDisplay(x);
    return found;
}

class WindowLostTest : public RoadFixture, public ::testing::WithParamInterface<LostCase>
{
protected:
    // In the child: the game on the case's screen, under the X server.
    void GoToScreen(Screen screen)
    {
        if (screen == Screen::Start) {
            // The hand-over comes within the start's steps.
            SetStartStepHookForTests(HandOverAtTheStep);
            Start();
            SetStartStepHookForTests(nullptr);
            return;
        }
        Start();
        if (screen == Screen::Logos) {
            ASSERT_TRUE(FramesUntil([] { return TopScreenAs<TLogosWindow>() != nullptr; }));
            return;
        }
        SkipLogos();
        if (screen == Screen::MainMenu)
            return;
        if (screen == Screen::Options) {
            TMainMenu* menu = TopScreenAs<TMainMenu>();
            ASSERT_NE(menu, nullptr);
            ClickWindow(menu->optionsButton);
            ASSERT_NE(WaitPopup<TOptionsWindow>(), nullptr);
            return;
        }
        if (screen == Screen::Help) {
            TMainMenu* menu = TopScreenAs<TMainMenu>();
            ASSERT_NE(menu, nullptr);
            ClickWindow(menu->helpButton);
            ASSERT_NE(WaitPopup<THelpWindow>(), nullptr);
            return;
        }
        NewPlayer("Wren");
        // Its previews are made on workers while the frames go on.
        if (screen == Screen::Map)
            return;
        WaitMap();
        OpenBox(0);
        ASSERT_TRUE(WaitPlaying(0));
        if (screen == Screen::BoardMidStroke) {
            HeldStroke stroke;
            ASSERT_NO_FATAL_FAILURE(HoldStroke(stroke));
            const std::set<size_t> shown = PaintedRegions();
            ASSERT_EQ(shown, stroke.swept);
            std::ofstream out(ShownPath());
            for (size_t region : shown)
                out << region << '\n';
            return;
        }
        PaintRegions(2);
        if (screen == Screen::Board)
            return;
        // The rest of the picture as done at once: the board then opens the
        // level-complete window as after its last region.
        GetBoard()->ForceComplete();
        ASSERT_NE(WaitPopup<TLevelCompleteWindow>(), nullptr);
    }

    // The child's whole life: reach the screen, hand over (tell the parent
    // the X window, wait for its word, destroy the window as another X
    // client would when that is the case's loss), then the program's own
    // loop and shutdown.
    [[noreturn]] void RunChild(int tell, int go, const std::string& display, const LostCase& c)
    {
        const int out = open(mOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", display.c_str(), 1);
        if (*c.renderer)
            setenv("SDL_RENDER_DRIVER", c.renderer, 1);
        else
            unsetenv("SDL_RENDER_DRIVER");
        for (const std::string& entry : CutEnvironment()) {
            const size_t is = entry.find('=');
            setenv(entry.substr(0, is).c_str(), entry.substr(is + 1).c_str(), 1);
        }
        gHandOver = {tell, go, display, c.loss == Loss::WindowDestroyed && !c.inside, false};
        GoToScreen(c.screen);
        if (c.screen != Screen::Start) {
            if (HasFailure() || Globals().mQuit)
                _exit(kNotReached);
            HandOver();
        }
        if (!gHandOver.done)
            _exit(kNotReached);
        if (c.lookFirst)
            LookUntilLost();
        // From here as RunProgram runs it.
        SetFixedFrameStep(0);
        while (!Globals().mQuit)
            RunFrame();
        ShutdownProgram();
        std::fflush(nullptr);
        // A display cut inside the driver never comes back here: the
        // process ends in it. A quit without the cut is not the case's.
        _exit(c.inside && !DisplayCutMade() ? kNotReached : 0);
    }

    // In the child, the window just destroyed: the frame's look alone, no
    // pump, until it sees the loss (the server's word may still be on its
    // way; only a look that never reads it stays here, and the parent's
    // wait catches that); then SDL's pump must bring the window's hiding,
    // which the server sent before its word of the destruction.
    void LookUntilLost()
    {
        while (!WindowLostNow())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        SDL_PumpEvents();
        SDL_Event events[64];
        const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < count; ++i) {
            if (events[i].window.event == SDL_WINDOWEVENT_HIDDEN)
                return;
        }
        std::printf("the look left SDL no word that the window was hidden\n");
        std::fflush(nullptr);
        _exit(kLookTookEvents);
    }

    // What sets off the cut inside the driver's request, for the program or
    // the copy: armed by a file (from the start while the renderer is made).
    std::vector<std::string> CutEnvironment() const
    {
        const LostCase& c = GetParam();
        if (!c.inside)
            return {};
        std::vector<std::string> env = {std::string("RZ_CUT_CALL=") + c.inside, "RZ_CUT_DONE=" + CutDonePath()};
        if (c.screen != Screen::RendererMade)
            env.push_back("RZ_CUT_ARM=" + ArmPath());
        if (c.loss == Loss::ServerStopped)
            env.push_back("RZ_CUT_SERVER_PID=" + std::to_string(mServerPid));
        if (c.loss == Loss::WindowDestroyed)
            env.push_back("RZ_CUT_WINDOW=1");
        return env;
    }
    std::string ArmPath() const { return mHome.Path() + "/cut.arm"; }
    std::string CutDonePath() const { return mHome.Path() + "/cut.done"; }

    // Where the copy mid-stroke writes the regions the board showed painted.
    std::string ShownPath() const { return mHome.Path() + "/shown.txt"; }

    // Waits for the child's end; its exit code, 128 + the signal that ended
    // it, or -1 when it froze (it is killed then).
    int WaitForChild()
    {
        for (int i = 0; i < kLostWaitSteps; ++i) {
            int status = 0;
            if (waitpid(mChild, &status, WNOHANG) == mChild) {
                mChild = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(mChild, SIGKILL);
        waitpid(mChild, nullptr, 0);
        mChild = -1;
        return -1;
    }

    void TearDown() override
    {
        if (mGo >= 0)
            close(mGo);
        if (mChild > 0) {
            kill(mChild, SIGKILL);
            waitpid(mChild, nullptr, 0);
        }
        RoadFixture::TearDown();
    }

    // The built program under the server, with its own window and user
    // folder as a player's; its terminal output in mOutputPath.
    void LaunchProgram(const std::string& display)
    {
        const std::string exe = mRun + "/rizurude";
        std::error_code ec;
        std::filesystem::create_hard_link(RZ_RIZURUDE_EXE, exe, ec);
        if (ec)
            std::filesystem::copy_file(RZ_RIZURUDE_EXE, exe);
        std::vector<std::string> env = {
            "SDL_VIDEODRIVER=x11",          "DISPLAY=" + display,           "SDL_AUDIODRIVER=dummy",
            "ALSOFT_DRIVERS=null",          "XDG_DATA_HOME=" + mHome.Path(), "HOME=" + mHome.Path(),
        };
        if (*GetParam().renderer)
            env.push_back(std::string("SDL_RENDER_DRIVER=") + GetParam().renderer);
        for (const std::string& entry : CutEnvironment())
            env.push_back(entry);
        if (GetParam().inside) {
            // A sanitizer's runtime must come first among the libraries.
            const std::string runtime = AddressSanitizerRuntime();
            env.push_back("LD_PRELOAD=" + (runtime.empty() ? "" : runtime + ":") + RZ_DISPLAYCUT_LIB);
        }
        for (const char* name : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        }
        // Mesa's GL driver under X leaves memory behind at the exit of any
        // run, in a library unloaded by then that no suppression can name;
        // the leak check of a sanitized build would turn the exit code to 1.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                      "detect_leaks=0");
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        std::fflush(nullptr);
        mChild = fork();
        ASSERT_GE(mChild, 0);
        if (mChild == 0) {
            const int out = open(mOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
                _exit(125);
            execve(exe.c_str(), argv, envp.data());
            _exit(127);
        }
    }

    // The built program's window once its main menu shows; 0 when the
    // program ended before.
    unsigned long WaitForProgramsMenu(const std::string& display)
    {
        const std::string logPath = mHome.UserFolder() + "/log.txt";
        for (int i = 0; i < kLostWaitSteps; ++i) {
            if (ReadTextFile(logPath).find("Show Room mainmenu\n") != std::string::npos) {
                if (const unsigned long window = WindowOfProcess(display, mChild))
                    return window;
            }
            if (waitpid(mChild, nullptr, WNOHANG) == mChild) {
                mChild = -1;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    // A copy of this process on the case's screen; its window, 0 when it
    // could not get there.
    unsigned long ForkToScreen(const std::string& display)
    {
        int fds[2];
        int goFds[2];
        if (pipe(fds) != 0)
            return 0;
        if (pipe(goFds) != 0) {
            close(fds[0]);
            close(fds[1]);
            return 0;
        }
        std::fflush(nullptr);
        mChild = fork();
        if (mChild == 0) {
            close(fds[0]);
            close(goFds[1]);
            RunChild(fds[1], goFds[0], display, GetParam());
        }
        close(fds[1]);
        close(goFds[0]);
        mGo = goFds[1];
        unsigned long window = 0;
        const ssize_t got = mChild > 0 ? read(fds[0], &window, sizeof(window)) : 0;
        close(fds[0]);
        return got == static_cast<ssize_t>(sizeof(window)) ? window : 0;
    }

    std::string Output() const { return ReadTextFile(mOutputPath); }

    // Ends the game's session with the server as the case says: the built
    // program's at once from here; the copy's while it waits between two
    // frames (it destroys its window itself once told to go on).
    void EndSession(VirtualXServer& server, unsigned long window)
    {
        const Loss loss = GetParam().loss;
        if (GetParam().inside) {
            // The next such request of the driver ends the display.
            std::ofstream(ArmPath()).put('\n');
        } else if (loss == Loss::ServerStopped) {
            server.Stop();
        } else if (loss == Loss::ConnectionKilled || mGo < 0) {
            ::Display* other = XOpenDisplay(server.Display().c_str());
            ASSERT_NE(other, nullptr);
            if (loss == Loss::ConnectionKilled)
                XKillClient(other, window);
            else
                XDestroyWindow(other, window);
            XSync(other, False);
            XCloseDisplay(other);
        }
        if (mGo >= 0) {
            const char word = 1;
            EXPECT_EQ(write(mGo, &word, 1), 1);
            close(mGo);
            mGo = -1;
        }
    }

    pid_t mChild = -1;
    pid_t mServerPid = -1;
    int mGo = -1;
    std::string mOutputPath;
};

TEST_P(WindowLostTest, TheWindowOrTheDisplayLostIsAQuit)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    const HangGuard guard("WindowLostTest", std::chrono::minutes(10));
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    mOutputPath = mHome.Path() + "/output.txt";
    mServerPid = server.Pid();
    const std::string userFolder = mHome.UserFolder();
    const bool duringTheStart = GetParam().screen == Screen::RendererMade;
    if (GetParam().savedSettings) {
        Start();
        SkipLogos();
        Stop();
        ASSERT_TRUE(StampOfPath(userFolder + "/settings.dat").exists);
    }
    const std::map<std::string, std::string> folderBefore = StampsUnder(userFolder);

    unsigned long window = 0;
    if (duringTheStart) {
        // Ends inside the start: no window to wait for.
        LaunchProgram(server.Display());
        if (HasFatalFailure())
            return;
    } else if (GetParam().builtProgram) {
        LaunchProgram(server.Display());
        if (HasFatalFailure())
            return;
        window = WaitForProgramsMenu(server.Display());
    } else {
        window = ForkToScreen(server.Display());
    }
    if (window == 0 && !duringTheStart) {
        const int code = mChild > 0 ? WaitForChild() : -2;
        ::Display* check = XOpenDisplay(server.Display().c_str());
        const bool reachable = check != nullptr;
        if (check)
            XCloseDisplay(check);
        FAIL() << "the game did not reach its screen (exit " << code << "): " << Output()
               << "\nthe server " << server.Display() << (reachable ? " takes" : " does not take")
               << " connections now; it said: " << server.Log();
    }

    const PathStamp settingsBefore = StampOfPath(userFolder + "/settings.dat");
    if (!duringTheStart) {
        ASSERT_NO_FATAL_FAILURE(EndSession(server, window));
    }

    const int code = WaitForChild();
    ASSERT_NE(code, -1) << "the game froze: " << Output();
    // A game that never got to start ends with 1.
    EXPECT_EQ(code, duringTheStart ? 1 : 0) << Output();
    const std::string output = Output();
    if (const char* inside = GetParam().inside) {
        // The display did end (or the window go) inside that request of the
        // driver, and the request never came back to it ("returned" would
        // follow): the driver would take its reply as it is. An image put
        // has no reply: once the window is gone, it may come back.
        std::string cut = ReadTextFile(CutDonePath());
        const bool put = std::string(inside) == "XPutImage";
        const std::string back = "returned\n";
        if (put && GetParam().loss == Loss::WindowDestroyed && cut.size() > back.size() &&
            cut.compare(cut.size() - back.size(), back.size(), back) == 0)
            cut.resize(cut.size() - back.size());
        EXPECT_TRUE(cut == std::string(inside) + "\n" || (put && cut == "XShmPutImage\n"))
            << "cut: '" << cut << "' " << output;
    }
    EXPECT_EQ(output.find("X Error"), std::string::npos) << output;
    // Xlib's own report of a lost connection, before it ends the process.
    EXPECT_EQ(output.find("X connection to"), std::string::npos) << output;
    EXPECT_EQ(output.find("XIO"), std::string::npos) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;

    const std::string log = ReadTextFile(userFolder + "/log.txt");
    if (duringTheStart) {
        // Nothing but the log changed in the user folder; one line tells why,
        // in the log and on the terminal.
        EXPECT_EQ(StampsUnder(userFolder), folderBefore);
        const std::string line = GetParam().loss == Loss::WindowDestroyed
                                     ? "the game window was destroyed by another program while the game started ("
                                     : "the connection to the display was lost while the game started (X server ";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        EXPECT_NE(output.find(line), std::string::npos) << output;
        EXPECT_EQ(log.find("the connection to the display was lost (X server "), std::string::npos) << log;
        // The window was made: the driver's read came as the renderer was.
        EXPECT_NE(log.find("create window mRealResolutionWidth"), std::string::npos) << log;
        EXPECT_EQ(log.find("int start"), std::string::npos) << log;
    } else {
        // The settings were saved at the quit.
        const PathStamp settingsAfter = StampOfPath(userFolder + "/settings.dat");
        ASSERT_TRUE(settingsAfter.exists);
        EXPECT_TRUE(!settingsBefore.exists || settingsAfter.inode != settingsBefore.inode ||
                    settingsAfter.modifiedNs != settingsBefore.modifiedNs);
        const char* const quitLine = GetParam().loss == Loss::WindowDestroyed
                                         ? "the game window was destroyed by another program"
                                         : "the connection to the display was lost (X server ";
        EXPECT_NE(log.find(quitLine), std::string::npos) << log;
    }
    if (GetParam().screen == Screen::Start) {
        EXPECT_NE(log.find(std::string("quit asked for during the start: it ends after ") + kStartStepLost),
                  std::string::npos)
            << log;
    }

    // The next start keeps the user folder: the quit let it go.
    Start();
    EXPECT_FALSE(TPlatform::Instance()->UserFolderInUse());
    const std::string again = ReadTextFile(userFolder + "/log.txt");
    EXPECT_EQ(again.find("is in use by another copy of the game"), std::string::npos) << again;
    SkipLogos();
    if (GetParam().screen == Screen::BoardMidStroke) {
        // The picture shows every region the board showed painted.
        std::set<size_t> shown;
        std::ifstream in(ShownPath());
        for (size_t region = 0; in >> region;)
            shown.insert(region);
        ASSERT_FALSE(shown.empty());
        ASSERT_NO_FATAL_FAILURE(OpenFirstPicture());
        EXPECT_EQ(PaintedRegions(), shown);
    }
    Stop();
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowLostTest, ::testing::ValuesIn(kLostCases), LabelName<LostCase>);

} // namespace
