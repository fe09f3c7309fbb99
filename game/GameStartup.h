#pragma once
// The game's services: its steps of the start-up data loading order that
// are more than one call, and its part of the shutdown.
#include <functional>

// Reads the difficulty ranges and presets from "settings.xml".
void LoadDifficultyRanges();

// What the whole program does between the game's data files, at its place in
// the order: after the UI descriptions (the window manager's transition) and
// before the sounds (the named paths and the scene's factories). An empty
// step is left out.
struct GameDataSteps
{
    std::function<void()> afterInterface;
    std::function<void()> beforeSounds;
};

// The game's data in the start-up order, each step logged once done:
// "ui/interface.xml" and "buy.xml", the difficulty ranges of "settings.xml",
// the stars and "stages.xml", "fonts.xml", then "sounds.xml". The text table
// is read before it, the settings are made and read apart from it: the
// program needs both before its window opens. Between two steps it looks
// for a quit (engine/process/StartSteps.h): false when it ended early for one.
bool LoadGameData(const GameDataSteps& steps = GameDataSteps());

// The settings (unsaved), the rewards, the board, the difficulty ranges, the
// tilesets, the stages, the stars, the player's profile and the board's
// screen makers.
void FreeGameServices();
