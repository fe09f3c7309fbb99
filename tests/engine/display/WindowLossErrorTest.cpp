// The X errors that tell the game its window is gone: the core protocol's
// and the GL extension's, about the window, reach the process's error
// handler as Xlib hands them over, and are taken as the window's loss
// without ending the process. The window is a real one on an X server of
// the test's own; the errors are made as Xlib makes them (the GL library
// makes some of its extension's errors itself, naming no resource).
// Every other error (about a window of another program's, such as a window
// manager's frame or the root window; the input focus set on a window not
// viewable yet; any other of the game's requests) is noted in the log and
// passed over: the process goes on, the window is not lost.
#include "engine/files/Log.h"
#include "engine/display/WindowLoss.h"
#include "support/VirtualXServer.h"

// Before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The GL extension's error codes, counted from its first.
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadCurrentWindow = 5;
constexpr int kGlxBadWindow = 12;
// Its requests, by minor code.
constexpr int kGlxMakeCurrent = 5;
constexpr int kGlxSwapBuffers = 11;

struct ErrorCase
{
    const char* label;
    // A core error code, or the extension's own counted from its first.
    int code;
    bool glx;
    // The request's major code is the extension's.
    int request;
    int minor;
    // The window's number, or 0.
    bool namesWindow;
};

class EnvValue
{
public:
    EnvValue(const char* name, const std::string& value) : mName(name)
    {
        if (const char* old = std::getenv(name)) {
            mHad = true;
            mOld = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvValue()
    {
        if (mHad)
            ::setenv(mName, mOld.c_str(), 1);
        else
            ::unsetenv(mName);
    }

private:
    const char* mName;
    bool mHad = false;
    std::string mOld;
};

} // namespace

TEST(WindowLossErrorTest, ErrorsAboutTheGoneWindowAreItsLoss)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty());
    const EnvValue driver("SDL_VIDEODRIVER", "x11");
    const EnvValue display("DISPLAY", server.Display());
    PrepareWindowLossWatch();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
    Display* x = info.info.x11.display;
    const Window xWindow = info.info.x11.window;
    int glxMajor = 0, glxEvent = 0, glxError = 0;
    ASSERT_TRUE(XQueryExtension(x, "GLX", &glxMajor, &glxEvent, &glxError)) << "no GL extension";

    const ErrorCase cases[] = {
        {"BadWindowInAPropertyRead", BadWindow, false, X_GetProperty, 0, true},
        {"BadDrawableInAnImagePut", BadDrawable, false, X_PutImage, 0, true},
        {"GlBadDrawableInASwap", kGlxBadDrawable, true, 0, kGlxSwapBuffers, true},
        {"GlBadWindowInAMakeCurrent", kGlxBadWindow, true, 0, kGlxMakeCurrent, true},
        {"GlSwapFailedInTheLibrary", kGlxBadCurrentWindow, true, 0, kGlxSwapBuffers, false},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        WatchWindowLoss(window);
        ASSERT_FALSE(WindowLost());
        // The handler in place, as Xlib would call it.
        const XErrorHandler handler = XSetErrorHandler(nullptr);
        XSetErrorHandler(handler);
        ASSERT_NE(handler, nullptr);
        XErrorEvent error{};
        error.type = 0;
        error.display = x;
        error.serial = NextRequest(x);
        error.error_code = static_cast<unsigned char>(c.glx ? glxError + c.code : c.code);
        error.request_code = static_cast<unsigned char>(c.glx ? glxMajor : c.request);
        error.minor_code = static_cast<unsigned char>(c.minor);
        error.resourceid = c.namesWindow ? xWindow : 0;
        // (A failed size read ends the process: tests/app/WindowLostTest.)
        handler(x, &error);
        EXPECT_TRUE(WindowLost());
        EXPECT_TRUE(WindowLostOnServer());
        const std::string cause = "X error " + std::to_string(error.error_code) + " in request " +
                                  std::to_string(error.request_code);
        EXPECT_EQ(WindowLossCause(), cause);
        EndWindowLossWatch();
        SetWindowLostForTest(false);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

struct PassedCase
{
    const char* label;
    int code;
    int request;
    // Whom the error names.
    enum class Names { TheWindow, TheRoot, AnotherProgramsWindow, Nothing } names;
    // The words of the log line.
    const char* kind;
};

} // namespace

TEST(WindowLossErrorTest, ErrorsThatAreNotItsLossArePassedOver)
{
    if (!VirtualXServer::Available())
        GTEST_SKIP() << "no Xvfb";
    VirtualXServer server;
    ASSERT_FALSE(server.Display().empty());
    const EnvValue driver("SDL_VIDEODRIVER", "x11");
    const EnvValue display("DISPLAY", server.Display());
    PrepareWindowLossWatch();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(window, &info), SDL_TRUE);
    Display* x = info.info.x11.display;
    const Window xWindow = info.info.x11.window;
    // A window of another client's on the same server.
    Display* other = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(other, nullptr);
    const Window foreign = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 80, 80, 0, 0, 0);
    XSync(other, False);

    using Names = PassedCase::Names;
    const PassedCase cases[] = {
        {"AFramesTranslationOfCoordinates", BadWindow, X_TranslateCoords, Names::AnotherProgramsWindow,
         "a window not the game's"},
        {"TheRootWindowsAttributes", BadWindow, X_GetWindowAttributes, Names::TheRoot, "a window not the game's"},
        {"AnotherProgramsDrawing", BadDrawable, X_PutImage, Names::AnotherProgramsWindow, "a window not the game's"},
        {"TheFocusOnTheWindowNotViewable", BadMatch, X_SetInputFocus, Names::TheWindow,
         "the input focus set on a window not viewable yet"},
        {"AValueRefused", BadValue, X_ConfigureWindow, Names::Nothing, "a request of the game's"},
        {"AnAttributeOfTheWindow", BadMatch, X_ChangeWindowAttributes, Names::TheWindow, "a request of the game's"},
    };
    // Before the watch of the window, and while it watches.
    for (const bool watched : {false, true}) {
        if (watched)
            WatchWindowLoss(window);
        for (const PassedCase& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (watched ? ", watched" : ", not watched yet"));
            const XErrorHandler handler = XSetErrorHandler(nullptr);
            XSetErrorHandler(handler);
            ASSERT_NE(handler, nullptr);
            XErrorEvent error{};
            error.display = x;
            error.serial = NextRequest(x);
            error.error_code = static_cast<unsigned char>(c.code);
            error.request_code = static_cast<unsigned char>(c.request);
            error.resourceid = c.names == Names::TheWindow               ? xWindow
                               : c.names == Names::TheRoot               ? DefaultRootWindow(x)
                               : c.names == Names::AnotherProgramsWindow ? foreign
                                                                         : 0;
            std::vector<std::string> lines;
            {
                const TLogCapture capture(lines);
                // Xlib's default handler would end the process here.
                EXPECT_EQ(handler(x, &error), 0);
            }
            EXPECT_FALSE(WindowLost());
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("X error " + std::to_string(c.code) + " in request " + std::to_string(c.request)),
                      std::string::npos)
                << lines[0];
            EXPECT_NE(lines[0].find(std::string("(") + c.kind + "): passed over"), std::string::npos) << lines[0];
        }
    }
    EndWindowLossWatch();
    XDestroyWindow(other, foreign);
    XCloseDisplay(other);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
