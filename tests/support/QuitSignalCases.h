#pragma once
// The signals a desktop or a terminal sends to ask a program to end, as a
// table of test cases.
#include <csignal>
#include <ostream>

struct QuitSignalCase
{
    const char* name;
    int signal;
};

inline void PrintTo(const QuitSignalCase& c, std::ostream* os)
{
    *os << c.name;
}

inline const QuitSignalCase kQuitSignalCases[] = {
    {"SIGTERM", SIGTERM},
    {"SIGINT", SIGINT},
    {"SIGHUP", SIGHUP},
    {"SIGQUIT", SIGQUIT},
};
