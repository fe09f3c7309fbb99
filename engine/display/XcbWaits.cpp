#include "engine/display/XcbWaits.h"

#include "engine/display/DisplaySilence.h"
#include "engine/display/StderrTee.h"

#include <xcb/xcb.h>

#include <dlfcn.h>
#include <mutex>

namespace {

std::mutex gFailedWordsGuard;
std::string gFailedWords;
// Inside a TKeepConnectionWords on this thread.
thread_local bool tKeepWords = false;

template <typename F>
F NextXcbCall(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

std::string FailedConnectionWords()
{
    std::lock_guard<std::mutex> lock(gFailedWordsGuard);
    return gFailedWords;
}

TKeepConnectionWords::TKeepConnectionWords()
{
    tKeepWords = true;
    std::lock_guard<std::mutex> lock(gFailedWordsGuard);
    gFailedWords.clear();
}

TKeepConnectionWords::~TKeepConnectionWords()
{
    tKeepWords = false;
}

extern "C" {

// Sends the connection's setup and reads the server's answer: the refusal's
// reason, when it refuses, is written by libxcb to stderr and kept nowhere.
xcb_connection_t* xcb_connect_to_fd(int fd, xcb_auth_info_t* auth_info)
{
    using F = xcb_connection_t* (*)(int, xcb_auth_info_t*);
    static const F real = NextXcbCall<F>("xcb_connect_to_fd");
    // The program links libxcb: the next definition is always there.
    if (!real)
        return nullptr;
    if (!tKeepWords) {
        const TDisplayWait wait;
        return real(fd, auth_info);
    }
    TStderrTee tee;
    xcb_connection_t* connection = nullptr;
    {
        const TDisplayWait wait;
        connection = real(fd, auth_info);
    }
    tee.End();
    if (xcb_connection_has_error(connection) != 0) {
        const std::string words = tee.Kept();
        std::lock_guard<std::mutex> lock(gFailedWordsGuard);
        gFailedWords = words;
    }
    return connection;
}

xcb_generic_event_t* xcb_wait_for_event(xcb_connection_t* c)
{
    using F = xcb_generic_event_t* (*)(xcb_connection_t*);
    static const F real = NextXcbCall<F>("xcb_wait_for_event");
    if (!real)
        return nullptr;
    const TDisplayWait wait;
    return real(c);
}

} // extern "C"
