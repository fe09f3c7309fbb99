#pragma once
// A map box's preview of a picture as the player has painted it so far, made
// whole without the renderer (safe on a worker thread): the picture's preview
// images and the player's progress, composed at the box's size, so all that
// is left for the main thread is one texture upload.
#include "game/PictureFile.h"

#include <string>

class PictureModel;
class TColorByNumber;

struct PicturePreview
{
    // size x size, ARGB8888 with straight alpha, the picture centred and
    // scaled to fit; null when the picture can't be loaded.
    PictureSurfacePtr image;
    // Every colour of the picture is painted.
    bool complete = false;
    // The work was asked to stop before the preview was made: there is none
    // (and nothing can be told of the picture).
    bool stopped = false;
};

// The outline (may be null) laid over the picture, both ABGR8888 surfaces,
// scaled to fit a size x size square and centred there; every box pixel is
// the average of the picture pixels it covers. Null for an empty picture or
// size, and when the calling thread's work is asked to stop.
PictureSurfacePtr ComposePreview(const SDL_Surface* picture, const SDL_Surface* outline, int size);

// The preview of a picture loaded for preview (its id map and regions with
// the player's progress) and its outline (ABGR8888, may be null), composed at
// the box's size: every box pixel shows the region under its centre in the
// id map (its paint colour when painted, else its grey; in the free mode the
// colour it was given), and the outline, averaged down to the box as
// ComposePreview does, lies over it. Null for a model without an id map or
// an empty size, and when the calling thread's work is asked to stop (see
// engine/work/WorkStop.h; a row is a step).
PictureSurfacePtr ComposePicturePreview(const PictureModel& model, const SDL_Surface* outline, int size);

// Loads the picture's preview with the player's progress through loader
// (which must never have had textures made for its picture) and composes it;
// the loader's picture is freed afterwards. On a worker whose work is asked
// to stop it ends at its next step and gives no preview, marked stopped.
PicturePreview MakePicturePreview(TColorByNumber& loader, const std::string& file, const std::string& userFolder,
                                  bool freeMode, int size);
