#include "support/VirtualXServer.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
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

void VirtualXServer::WriteCookieFile(const std::string& path)
{
    auto field = [](std::string& out, const std::string& value) {
        out += static_cast<char>(value.size() >> 8);
        out += static_cast<char>(value.size() & 0xff);
        out += value;
    };
    std::string cookie;
    std::random_device random;
    for (int i = 0; i < 16; ++i)
        cookie += static_cast<char>(random() & 0xff);
    // Family "local" (256), the host, the display number, the protocol.
    std::string entry = {'\x01', '\x00'};
    field(entry, "rizurude-test");
    field(entry, "0");
    field(entry, "MIT-MAGIC-COOKIE-1");
    field(entry, cookie);
    std::ofstream(path, std::ios::binary) << entry;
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
