#pragma once
// The GUI's services: its steps of the start-up data loading order and its
// part of the shutdown.

// Creates the preload list, reads "resources.xml" and loads its images.
void LoadPreloadList();
// Reads "ui/interface.xml" and then "buy.xml" into GlobalUIInfoHolder; a file
// that does not load is skipped (the XML loader logs it).
void LoadGlobalUIDescriptions();
// Starts reading the font descriptors that "fonts.xml" names on worker
// threads, so that LoadFontList finds them split into commands. Nothing is
// logged here: a file that can't be read now is read and logged by
// LoadFontList as usual.
void PrepareFontList();
// Starts decoding the images of the prepared descriptors on worker threads
// (waiting for the descriptors first).
void PrefetchFontImages();
// Reads "fonts.xml" into the font table; what PrepareFontList and
// PrefetchFontImages started is used and then let go.
void LoadFontList();

// The tutorial window, then the window manager with all its windows. They go
// first at shutdown, while everything they point at is still there.
void FreeWindows();
// The windows (when still there), the preload list, the font table, the UI
// descriptions and the tutorial window's profile source.
void FreeGuiServices();
