#pragma once
// Connects the tutorial window to the game: the player's profile remembers
// the dismissed hints, and the board shows, hides and retargets hints.
void InstallTutorialHooks();
