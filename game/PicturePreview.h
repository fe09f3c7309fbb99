#pragma once
// A map box's preview of a picture as the player has painted it so far, made
// whole without the renderer (safe on a worker thread): the picture's preview
// images and the player's progress, the outline laid over the picture and
// the two scaled down to the box, so all that is left for the main thread is
// one texture upload.
#include "game/PictureFile.h"

#include <string>

class TColorByNumber;

struct PicturePreview
{
    // size x size, ARGB8888 with straight alpha, the picture centred and
    // scaled to fit; null when the picture can't be loaded.
    PictureSurfacePtr image;
    // Every colour of the picture is painted.
    bool complete = false;
};

// The outline (may be null) laid over the picture, both ABGR8888 surfaces,
// scaled to fit a size x size square and centred there; every box pixel is
// the average of the picture pixels it covers. Null for an empty picture or
// size.
PictureSurfacePtr ComposePreview(const SDL_Surface* picture, const SDL_Surface* outline, int size);

// Loads the picture's preview with the player's progress through loader
// (which must never have had textures made for its picture) and composes it;
// the loader's surfaces are freed afterwards.
PicturePreview MakePicturePreview(TColorByNumber& loader, const std::string& file, const std::string& userFolder,
                                  bool freeMode, int size);
