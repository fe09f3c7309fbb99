/*
 * Hands the game host to RunProgram, whose result becomes the exit code.
 */
#include "app/GameHost.h"

int main()
{
    return RunProgram(GetGameHost());
}
