#pragma once
// The files of a colouring picture: the description file (regions and image
// names), the id and outline images, and the progress file's names.
#include "game/ColorRegion.h"
#include "game/PictureIdMap.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

struct PictureSurfaceDeleter
{
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using PictureSurfacePtr = std::unique_ptr<SDL_Surface, PictureSurfaceDeleter>;

struct PictureDescription
{
    // Image paths as the game opens them from its working folder, with the
    // suffix already added; empty when the file names none.
    std::string idImage;
    std::string outlineImage;
    std::vector<ColorRegion> regions;
};

// Reads a picture description file (path scheme applies). preview picks the
// "prevrect" rectangles and the "prev.png" images. False when the file can't
// be read (the XML layer logs it), or when the calling thread's work is asked
// to stop (a region is a step). Image names that would leave the working
// folder are dropped and logged.
bool ReadPictureDescription(const std::string& file, bool preview, PictureDescription& out);

// The picture file's name without folders and without extension.
std::string PictureBaseName(const std::string& file);
// "user:" + folder + "/" + base name + ".dat".
std::string PictureProgressPath(const std::string& file, const std::string& userFolder);
// The free-mode form: the first ".dat" becomes "_free.dat".
std::string FreeProgressPath(const std::string& path);

// Loads an image file as it stands (no path scheme) into an ABGR8888
// surface; a surface of another format is converted and "CONVERT TO format
// %s" is logged. Null when the file can't be loaded.
PictureSurfacePtr LoadPictureSurface(const std::string& path);

// A picture's three files read in one pass: the description, the outline
// image and the id map made from the id image.
struct PictureFiles
{
    PictureDescription description;
    // ABGR8888; null when the outline image can't be loaded.
    PictureSurfacePtr outline;
    // The id image's colours.
    PictureIdMap idMap;
    int width = 0;
    int height = 0;
};

// Reads the description ("prevrect" rectangles and "prev.png" images for a
// preview), the outline image and the id image, clamps the rectangles to the
// id image and mends region numbers that disagree with the palette. A
// paletted id image gives its id map straight from each pixel's palette
// index; any other is converted pixel by pixel, with the same values. False,
// with a line in the log, when the description has no regions or can't be
// read, or the id image can't be loaded; a missing outline is logged only.
// On a worker whose work is asked to stop (engine/work/WorkStop.h) it ends at its
// next step (a region, a row of pixels, a read of an image being decoded):
// false, nothing made, nothing logged.
bool LoadPictureFiles(const std::string& file, bool preview, PictureFiles& out);

// The id map of a decoded id image with a palette, straight from each
// pixel's index. False, with nothing made, for an image without a usable
// palette.
bool BuildPictureIdMapFromPalette(SDL_Surface* decoded, PictureFiles& out);
// The same for an image of any format, by converting every pixel. False
// when it can't be converted.
bool BuildPictureIdMapByColor(PictureSurfacePtr decoded, PictureFiles& out);

// Distinct paint colours in order of first use (only those found before
// the calling thread's work was asked to stop).
std::vector<uint32_t> BuildPaletteFrom(const std::vector<ColorRegion>& regions);
// Gives every region the number of its own paint colour in the palette.
// Regions whose number said otherwise, and those whose number lay outside
// the palette, are logged once per kind: the first with the file and its
// index, and how many in all. Answers how many were wrong. Stopped work
// (engine/work/WorkStop.h) ends at its next region and logs nothing.
int CheckRegionNumbers(const std::string& file, const std::vector<uint32_t>& palette,
                       std::vector<ColorRegion>& regions);
// Clamps region and number rectangles to the image; logs the first region
// rectangle changed and the first number rectangle changed, each with how
// many in all. Answers how many rectangles were changed.
// A preview's id image is small while its number rectangles are given in
// full-picture units, so nearly every one is clamped: previews pass
// logNumberRects false to clamp them without a line each.
int ClampRegionRects(const std::string& file, int width, int height, std::vector<ColorRegion>& regions,
                     bool logNumberRects = true);
