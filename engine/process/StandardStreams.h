#pragma once
// Descriptors 0, 1 and 2 as the program's launcher left them. A launcher
// may start the game with some of them closed (a service manager, a
// desktop's launcher, `2>&-`); the next descriptor the process made would
// then take that number: a watch's wake pipe, the display's socket, a save
// file, which a library writing to stderr, or a part of the game that puts
// stderr aside for a moment (engine/display/StderrTee.h), would take for the
// process's stream. So before anything else makes a descriptor, every one of
// them that is closed is opened on /dev/null, and no pipe, socket or file of
// the game's is ever there.

// Opens /dev/null (for reading on 0, for writing on 1 and 2) on each of
// descriptors 0-2 that is closed; the open ones are left as they are. Where
// /dev/null can't be opened (a bare container), a descriptor that can be
// neither read nor written stands in. First thing in the program.
void OpenClosedStandardStreams();

// Descriptor 2 is the process's stderr: open, and one the process would
// hand on to a program it starts (not close-on-exec), as a stream it was
// started with, or /dev/null put there, is. Every descriptor the game makes
// for itself is close-on-exec: one of those that took the number 2 is not
// the process's stderr, and nothing may put it aside.
bool IsProcessStderr();
