#pragma once
// The game's services: its steps of the start-up data loading order that
// are more than one call, and its part of the shutdown.

// Reads the difficulty ranges and presets from "settings.xml".
void LoadDifficultyRanges();

// The settings (unsaved), the rewards, the board, the difficulty ranges, the
// tilesets, the stages, the stars, the player's profile and the board's
// screen makers.
void FreeGameServices();
