#pragma once
// The GUI's services: its steps of the start-up data loading order and its
// part of the shutdown.

// Creates the preload list, reads "resources.xml" and loads its images.
void LoadPreloadList();
// Reads "ui/interface.xml" and then "buy.xml" into GlobalUIInfoHolder; a file
// that does not load is skipped (the XML loader logs it).
void LoadGlobalUIDescriptions();
// Reads "fonts.xml" into the font table.
void LoadFontList();

// The tutorial window, then the window manager with all its windows. They go
// first at shutdown, while everything they point at is still there.
void FreeWindows();
// The windows (when still there), the preload list, the font table, the UI
// descriptions and the tutorial window's profile source.
void FreeGuiServices();
