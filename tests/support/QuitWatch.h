#pragma once
// What a test of the quit's end watch (engine/process/QuitDeadline.h) reads
// and holds: the watch's line in a log, the X server stopped while the quit
// comes, and the player's files to compare before and after.
#include "support/TestEnv.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// The watch's lines: "quit: not ended S seconds after ...: the game ends
// without it (...)".
inline std::vector<std::string> WatchLines(const std::string& text)
{
    std::vector<std::string> found;
    for (const std::string& line : TextLines(text))
        if (line.find("the game ends without it") != std::string::npos)
            found.push_back(line);
    return found;
}

// The seconds a watch line says the quit waited before the watch ended it;
// -1 when the line has no such number.
inline double WaitedSeconds(const std::string& line)
{
    const std::string head = "quit: not ended ";
    const size_t at = line.find(head);
    return at == std::string::npos ? -1.0 : std::atof(line.c_str() + at + head.size());
}

// Every file under a folder (its subfolders too) but the log, by its path
// below the folder, byte for byte.
inline std::map<std::string, std::string> PlayerFilesUnder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string below = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file() && below != "log.txt")
            files[below] = ReadTextFile(entry.path().string());
    }
    return files;
}

// Stops a process with SIGSTOP and waits until it is stopped: the signal is
// taken as the process next runs, and its state tells when.
inline void StopProcess(pid_t process)
{
    kill(process, SIGSTOP);
    const std::string stat = "/proc/" + std::to_string(process) + "/stat";
    for (;;) {
        const std::string text = ReadTextFile(stat);
        const size_t name = text.rfind(')');
        if (name == std::string::npos || name + 2 >= text.size() || text[name + 2] == 'T' || text[name + 2] == 't')
            return;
        std::this_thread::yield();
    }
}

// Keeps a server stopped with SIGSTOP until it goes on (SIGCONT). Once made,
// the server is stopped: it answers nothing sent to it from here on.
class StoppedServer
{
public:
    explicit StoppedServer(pid_t server) : mServer(server) { StopProcess(mServer); }
    ~StoppedServer() { kill(mServer, SIGCONT); }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

private:
    pid_t mServer;
};
