#pragma once
// The program's entry: start-up, the frame loop and shutdown.

// Runs the whole program; 0 after a normal quit, 1 when SDL or the window
// can't be created.
int RunProgram();
