#pragma once
// An X server of the test's own (Xvfb) on a display number the server picks
// itself among the free ones, ended with the object.
#include <string>
#include <sys/types.h>

class VirtualXServer
{
public:
    // Whether the Xvfb program is installed.
    static bool Available();
    // Writes an Xauthority file holding one cookie of its own: a server
    // started with it takes no client that has no cookie.
    static void WriteCookieFile(const std::string& path);

    // Starts the server and waits until it takes connections; Display() is
    // empty when it could not start. With authFile (an Xauthority file), it
    // takes only the clients that give one of the file's cookies.
    explicit VirtualXServer(const std::string& authFile = "");
    ~VirtualXServer();
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    // The DISPLAY value for it, ":N".
    const std::string& Display() const { return mDisplay; }

    // The server's process, -1 once it is ended and reaped.
    pid_t Pid() const { return mPid; }

    // Ends the server now, as a desktop session's end does: every client's
    // connection closes. Display() stays what it was.
    void Stop();

    // What the server printed so far (for a test's failure message).
    std::string Log() const;

private:
    std::string mLogPath;
    pid_t mPid = -1;
    std::string mDisplay;
};
