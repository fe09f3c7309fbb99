#pragma once
// The programs the game starts (the page opener, engine/process/LinkOpening.h)
// are its own to wait for: their exit status tells what came of them. A
// launcher may start the game with SIGCHLD ignored (one that does not want
// to reap its own children); inherited that way, the system would reap every
// child of the game's as it ends and throw its status away. So the game
// puts SIGCHLD back to its default action at the start, whatever it
// inherited; nothing of the game's handles SIGCHLD, and the programs it
// starts inherit the default too.
void DefaultChildSignal();
