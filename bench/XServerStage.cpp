/*
 * Starts an X server and points SDL at it through environment variables, saving each old value
 * first so the destructor can restore it.
 */
#include "XServerStage.h"

#include <cstdlib>

XServerStage::XServerStage()
{
    if (!VirtualXServer::Available()) {
        mProblem = "no Xvfb (package xvfb): nothing measured";
        return;
    }
    mServer = std::make_unique<VirtualXServer>();
    if (mServer->Display().empty()) {
        mProblem = "Xvfb did not start";
        return;
    }
    Set("SDL_VIDEODRIVER", "x11");
    Set("DISPLAY", mServer->Display());
    Set("SDL_RENDER_DRIVER", "software");
}

XServerStage::~XServerStage()
{
    // Undone newest first, so a name set twice would still end at its original value.
    while (mSavedCount > 0) {
        const Saved& saved = mSaved[--mSavedCount];
        if (saved.had)
            ::setenv(saved.name, saved.value.c_str(), 1);
        else
            ::unsetenv(saved.name);
    }
}

void XServerStage::Set(const char* name, const std::string& value)
{
    // mSaved has three slots, filled by the constructor's three calls; a fourth needs a larger
    // array.
    Saved& saved = mSaved[mSavedCount++];
    saved.name = name;
    const char* old = std::getenv(name);
    saved.had = old != nullptr;
    // Copied before setenv, which may invalidate the pointer from getenv.
    saved.value = old ? old : "";
    ::setenv(name, value.c_str(), 1);
}
