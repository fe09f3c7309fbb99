// Picture description files. The input is a picture's XML description; its
// image names may point at the game's own pictures (assets/pictures/...).
// Every input is loaded as a preview, one in four also for play, and then
// clicked, dragged and asked for hints as the board does.
#include "fuzz/FuzzEnv.h"
#include "game/ColorByNumber.h"
#include "game/PicturePreview.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUpWithRenderer();
    // Holds the board's number sheets and overlays in the texture cache, so
    // that they are not read again for every input.
    FuzzAssetsFolder assets;
    static TColorByNumber keepTexturesLoaded;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteUserFile("user:fuzzpic.xml", data, size))
        return 0;
    FuzzAssetsFolder assets;

    TColorByNumber preview;
    if (preview.LoadPicturePreview("user:fuzzpic.xml", "fuzz")) {
        PictureSurfacePtr box = ComposePicturePreview(preview.Model(), preview.OutlineSurface(), 64);
        FUZZ_CHECK(box && box->w == 64 && box->h == 64);
        preview.AllColorsComplete();
    }

    if (size % 4 != 0)
        return 0;
    TColorByNumber pic;
    pic.SetViewRect(PictureRect{100, 100, 400, 300});
    if (!pic.LoadPicture("user:fuzzpic.xml", "fuzz")) {
        FUZZ_CHECK(!pic.AllColorsComplete());
        return 0;
    }
    const int w = pic.GetWidth(), h = pic.GetHeight();
    for (int i = 0; i < 6; ++i) {
        WindowMouseEvent e;
        e.designX = e.x = 100 + (i * 97) % 420 - 10;
        e.designY = e.y = 100 + (i * 61) % 320 - 10;
        e.button = i % 3 == 2 ? 2 : 1;
        pic.OnMouseDown(e);
        pic.OnLeftDrag(e);
        pic.OnMouseMove(e);
        pic.OnMouseUp(e);
        pic.RegionAt(e);
    }
    std::vector<ColorRegion*> hints;
    pic.PickHintRegions(hints);
    pic.HighlightColor(0, 1);
    pic.UpdateColorComplete();
    pic.CountPaintedRegions();
    FUZZ_CHECK(pic.GetWidth() == w && pic.GetHeight() == h);
    return 0;
}
