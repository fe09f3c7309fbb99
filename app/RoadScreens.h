#pragma once
// Tells the board which windows to open for its menu, its level-complete
// result, the main menu and the stage map. Called once at start-up.
void InstallRoadScreens();
