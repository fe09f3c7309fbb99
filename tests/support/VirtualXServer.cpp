#include "support/VirtualXServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const char* const kXvfb = "/usr/bin/Xvfb";
}

bool VirtualXServer::Available()
{
    return access(kXvfb, X_OK) == 0;
}

VirtualXServer::VirtualXServer(const std::string& authFile)
{
    char path[] = "/tmp/rzxvfb-XXXXXX";
    const int log = mkstemp(path);
    if (log >= 0) {
        close(log);
        mLogPath = path;
    } else {
        mLogPath = "/dev/null";
    }
    int fds[2];
    if (pipe(fds) != 0)
        return;
    mPid = fork();
    if (mPid == 0) {
        close(fds[0]);
        // Its chatter stays out of the test's output, in a file of its own.
        const int quiet = open(mLogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        // -displayfd: the server picks a free display number and writes it
        // to the pipe once it takes connections. -noreset: by default the
        // server starts afresh whenever its last client leaves, and refuses
        // the connections that come meanwhile (a desktop's server always has
        // a client: its window manager).
        if (authFile.empty()) {
            execl(kXvfb, "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1366x768x24", "-nolisten",
                  "tcp", static_cast<char*>(nullptr));
        } else {
            execl(kXvfb, "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1366x768x24", "-nolisten",
                  "tcp", "-auth", authFile.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(fds[1]);
    if (mPid < 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty())
        mDisplay = ":" + number;
}

VirtualXServer::~VirtualXServer()
{
    Stop();
    if (mLogPath != "/dev/null")
        unlink(mLogPath.c_str());
}

std::string VirtualXServer::Log() const
{
    std::string text;
    const int in = open(mLogPath.c_str(), O_RDONLY);
    if (in < 0)
        return text;
    char buffer[4096];
    for (ssize_t got; (got = read(in, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(in);
    return text;
}

void VirtualXServer::Stop()
{
    if (mPid <= 0)
        return;
    kill(mPid, SIGTERM);
    waitpid(mPid, nullptr, 0);
    // Reaped: the number may be anyone's process from now on.
    mPid = -1;
}
