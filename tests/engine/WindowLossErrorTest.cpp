// The X errors that tell the game its window is gone: the core protocol's
// and the GL extension's, about the window, reach the process's error
// handler as Xlib hands them over, and are taken as the window's loss
// without ending the process. The window is a real one on an X server of
// the test's own; the errors are made as Xlib makes them (the GL library
// makes some of its extension's errors itself, naming no resource).
#include "engine/WindowLoss.h"
#include "support/VirtualXServer.h"

// Before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>
#include <string>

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
