#pragma once
// The GUI's steps of the start-up data loading order.

// Creates the preload list, reads "resources.xml" and loads its images.
void LoadPreloadList();
// Reads "ui/interface.xml" and then "buy.xml" into GlobalUIInfoHolder; a file
// that does not load is skipped (the XML loader logs it).
void LoadGlobalUIDescriptions();
// Reads "fonts.xml" into the font table.
void LoadFontList();
