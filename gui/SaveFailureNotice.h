#pragma once
// Tells the player when saves fail: a message box over whatever is on
// screen, naming the cause where it is known (a folder that can't be
// written, a full disk). The box stays over screen changes until the player
// closes it; until then no other one opens. Once the player has closed it,
// later failures are only logged (by the save itself), so a full disk
// doesn't bury the game under dialogs, until saves have worked again: the
// next failure after that is told anew. Where the main menu said at start
// that nothing can be saved, no failed save is told again.
#include <optional>
#include <string>

class TMessageBoxOkWindow;
struct SaveFailure;

// Starts listening to failed saves (start-up); a new session of notices.
void InstallSaveFailureNotice();
// Stops listening (shutdown).
void RemoveSaveFailureNotice();

// The player was told at start that nothing this session saves is kept.
bool NothingSavedWasTold();
// Opens box as the save notice of this session (a more particular one than
// the general box, e.g. a result that was not kept): it stays over screen
// changes until closed, and closing it tells the player that saves fail.
void RaiseSaveFailureBox(TMessageBoxOkWindow* box);
// The cause of failure in the words of the text table, in the text of
// leadKey ("$$" for the cause); the general text of fallbackKey when the
// cause can't be told.
std::u16string SaveFailureText(const SaveFailure& failure, const std::string& leadKey,
                               const std::string& fallbackKey);
