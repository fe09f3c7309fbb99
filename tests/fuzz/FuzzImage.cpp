// Image files. The input is a PNG or JPEG file (or anything else), written
// to the user folder and loaded through the game's loader: the checks of its
// size and data before decoding, the PNG chunk filter, and the decoder
// through its stream. A surface that comes back has the size its header
// declares, within the bound; a file that gave nothing gives nothing again
// without a second decoding, and under a smaller bound a larger image gives
// nothing.
#include "fuzz/FuzzEnv.h"

#include "engine/files/Files.h"
#include "engine/images/ImageFile.h"

#include <SDL.h>

#include <string>

namespace {

// What a load gave: the surface's sides, or 0 x 0 for nothing.
struct Sides
{
    int w = 0;
    int h = 0;
};

Sides LoadSides(const std::string& path, int maxSide)
{
    SDL_Surface* s = LoadImageSurface(path, maxSide);
    if (!s)
        return Sides{};
    const Sides sides{s->w, s->h};
    SDL_FreeSurface(s);
    FUZZ_CHECK(sides.w >= 1 && sides.h >= 1);
    FUZZ_CHECK(sides.w <= maxSide && sides.h <= maxSide);
    return sides;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzWriteUserFile("user:fuzz_image.png", data, size))
        return 0;
    const std::string path = ResolvePath("user:fuzz_image.png");
    const size_t decodedBefore = ImageFilesDecoded();
    const Sides first = LoadSides(path, kMaxImageSide);
    // At most one decoding a load.
    FUZZ_CHECK(ImageFilesDecoded() - decodedBefore <= 1);
    if (first.w > 0) {
        // The size its header declares.
        int w = 0;
        int h = 0;
        FUZZ_CHECK(ReadImageSize(std::string(reinterpret_cast<const char*>(data), size), w, h));
        FUZZ_CHECK(first.w == w && first.h == h);
    }
    // A file that gave nothing gives nothing again, without being decoded
    // again while its bytes are the same.
    if (first.w == 0) {
        const size_t decodedThen = ImageFilesDecoded();
        const Sides again = LoadSides(path, kMaxImageSide);
        FUZZ_CHECK(again.w == 0 && ImageFilesDecoded() == decodedThen);
    }
    // Under a bound of 8 pixels a side, an image past it gives nothing.
    const Sides small = LoadSides(path, 8);
    if (first.w > 8 || first.h > 8)
        FUZZ_CHECK(small.w == 0);
    return 0;
}
