#pragma once
// Collects the log lines written while it lives (the log hands every line to
// the SDL log).
#include <SDL.h>

#include <string>
#include <vector>

class LogLines
{
public:
    LogLines()
    {
        SDL_LogGetOutputFunction(&mOldFunction, &mOldData);
        SDL_LogSetOutputFunction(&LogLines::Output, this);
    }
    ~LogLines() { SDL_LogSetOutputFunction(mOldFunction, mOldData); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // How many lines hold the text.
    int Count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : lines)
            n += line.find(part) != std::string::npos;
        return n;
    }

    std::vector<std::string> lines;

private:
    static void Output(void* data, int, SDL_LogPriority, const char* message)
    {
        static_cast<LogLines*>(data)->lines.emplace_back(message);
    }
    SDL_LogOutputFunction mOldFunction = nullptr;
    void* mOldData = nullptr;
};
