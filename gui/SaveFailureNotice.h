#pragma once
// Tells the player when a save fails: the first failure of a session opens a
// message box over whatever is on screen, naming the cause where it is known
// (the user folder's fault found at start, a folder that can't be written, a
// full disk); later ones are only logged (by the save itself), so a full
// disk doesn't bury the game under dialogs.

// Starts listening to failed saves (start-up); a new session of notices.
void InstallSaveFailureNotice();
// Stops listening (shutdown).
void RemoveSaveFailureNotice();
