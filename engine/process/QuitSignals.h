#pragma once
// The signals a desktop or a terminal sends to end a program are quits like
// a window's close: SIGTERM (a session's end, kill), SIGINT (Ctrl+C),
// SIGHUP (the terminal closed, a session that hangs up its processes) and
// SIGQUIT (Ctrl+\). Their handler only notes the first one and who sent it;
// the main thread, when it next looks (each frame before it takes its
// events, and every quit watch of a long load or a wait), writes one log
// line naming the signal and its sender and puts SDL's quit event in the
// queue, so the quit takes the same way with the same saves whichever it
// was. SDL's own handler for SIGINT and SIGTERM is never put in. Before the
// start's steps look, while the game connects to the display and makes its
// window, the start's watch thread ends the start instead
// (engine/process/StartWatch.h).
//
// A quit signal the game inherits as ignored stays ignored, as every program
// is expected to leave it: started under nohup, a hang-up does not end the
// game, nor Ctrl+C and Ctrl+\ a game started in the background by a shell
// script. One it inherits blocked (a launcher that starts it from a thread
// that blocks them) is unblocked first thing, before the game makes any
// thread, so that every thread of the game's takes it: left blocked, it
// would wait unseen while the game plays on. The handlers are in before the
// signals are unblocked: one the launcher received while it had them
// blocked is pending as the game starts, and is a quit like any other, taken
// by the start's steps with its line (engine/process/StartWatch.h), never
// the signal's default action (death, and for SIGQUIT a core dump).
//
// SIGPIPE (the pipe the game's output goes to has no reader any more, as
// when the terminal behind a "| tee" closed) ends nothing: writing there
// only fails. It is caught rather than ignored so that a program the game
// starts (a link opened in the browser) gets its usual handling back.
//
// The other signals that end a process by default are left as they are:
// no desktop or terminal sends them to end a program (SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, the real-time
// ones), or they tell of a fault or a limit reached, after which nothing of
// the process can be trusted to save (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ).
#include <string>
#include <sys/types.h>

// Called first thing by the program, before it makes any thread: puts the
// handlers in, over every disposition but an ignored one, then unblocks the
// quit signals on the calling thread (and so on every thread it makes from
// here on), and tells SDL to leave the signals alone. Once; a second call
// only unblocks them again and forgets a signal noted before it.
void CatchQuitSignals();
// The quit signal that waits is one the process had pending as the
// handlers went in, and none came since. Any thread may ask.
bool QuitSignalWaitingFromTheStart();
// The signals are handled again as they were before CatchQuitSignals. The
// program never calls it: from the start's steps to the end of the process
// a second quit signal is the quit already under way, never the signal's
// default action.
void ReleaseQuitSignals();
// On the main thread, once SDL's events run: when a quit signal came since
// the last look, logs it and puts SDL's quit event in the queue. True when
// it did.
bool TakeQuitSignal();

// A quit signal that comes from here on also writes a byte to fd (the
// write end of a non-blocking pipe); -1 stops that. For a thread that
// waits for a quit where the main thread can't look (engine/process/StartWatch.h).
void WakeOnQuitSignal(int fd);
// A quit signal came and was not taken yet. Any thread may ask.
bool QuitSignalWaiting();

// The same for the quit's end watch (engine/process/QuitDeadline.h), a pipe of its
// own; -1 stops that.
void WakeEndWatchOnQuitSignal(int fd);
// The first quit signal since CatchQuitSignals, whether taken or not; 0
// while none came. Any thread may ask.
int FirstQuitSignal();
// "SIGTERM", "SIGINT", "SIGHUP" or "SIGQUIT"; null for any other signal.
const char* QuitSignalName(int signal);

// The log line of a quit by the signal number with the siginfo code and
// sender's process id it came with, e.g. "quit: SIGHUP from process 1234
// (bash)" (the sender's name when it is still running).
std::string QuitSignalLine(int signal, int code, pid_t sender);
