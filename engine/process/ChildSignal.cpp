#include "engine/process/ChildSignal.h"

#include <csignal>

void DefaultChildSignal()
{
    // No SA_NOCLDWAIT either: an ended child stays until it is waited for.
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGCHLD, &action, nullptr);
}
