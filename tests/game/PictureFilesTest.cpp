// A picture's id map is the same whichever way the id image is read: straight
// from a paletted image's indexes or by converting every pixel.
#include "PictureEnv.h"
#include "engine/ImageFile.h"
#include "game/PictureFile.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The picture's pixels as packed values, rows top to bottom.
std::vector<uint32_t> Pixels(SDL_Surface* surface)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
        out.insert(out.end(), row, row + surface->w);
    }
    return out;
}

// Both ways on the same decoded image, in the play and the preview form.
// Answers whether the image had a palette to read from.
bool ExpectSameBothWays(SDL_Surface* decoded, const std::string& what)
{
    bool paletted = false;
    for (bool whiten : {true, false}) {
        PictureFiles byColor;
        EXPECT_TRUE(BuildPictureIdMapByColor(PictureSurfacePtr(SDL_DuplicateSurface(decoded)), whiten, byColor))
            << what;
        PictureFiles byIndex;
        paletted = BuildPictureIdMapFromPalette(decoded, whiten, byIndex);
        if (!paletted) {
            EXPECT_TRUE(byIndex.idMap.empty() && !byIndex.picture) << what << ": nothing made without a palette";
            continue;
        }
        EXPECT_EQ(byIndex.width, byColor.width) << what;
        EXPECT_EQ(byIndex.height, byColor.height) << what;
        EXPECT_TRUE(byIndex.idMap == byColor.idMap) << what << " id map, whiten " << whiten;
        if (!byIndex.picture || !byColor.picture) {
            ADD_FAILURE() << what << ": no picture surface";
            continue;
        }
        EXPECT_EQ(byIndex.picture->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ABGR8888));
        EXPECT_TRUE(Pixels(byIndex.picture.get()) == Pixels(byColor.picture.get()))
            << what << " picture pixels, whiten " << whiten;
    }
    return paletted;
}

class PictureFilesTest : public ::testing::Test
{
protected:
    PictureEnv env;
};

TEST_F(PictureFilesTest, ShippedIdImagesGiveTheSameIdMapFromTheirPalette)
{
    // A paletted picture and its preview, and one without a palette.
    struct Case
    {
        const char* file;
        bool preview;
        bool paletted;
    } cases[] = {{"pictures/rooster.xml", false, true},
                 {"pictures/rooster.xml", true, true},
                 {"pictures/asia.xml", false, true},
                 {"pictures/garland.xml", false, false}};
    for (const Case& c : cases) {
        PictureDescription description;
        ASSERT_TRUE(ReadPictureDescription(c.file, c.preview, description)) << c.file;
        PictureSurfacePtr decoded(LoadImageSurface(description.idImage));
        ASSERT_TRUE(decoded) << description.idImage;
        EXPECT_EQ(ExpectSameBothWays(decoded.get(), description.idImage), c.paletted) << description.idImage;

        // The whole load takes the same id map either way too.
        PictureFiles loaded;
        ASSERT_TRUE(LoadPictureFiles(c.file, c.preview, loaded)) << c.file;
        PictureFiles byColor;
        ASSERT_TRUE(BuildPictureIdMapByColor(PictureSurfacePtr(LoadImageSurface(description.idImage)), !c.preview,
                                             byColor));
        EXPECT_TRUE(loaded.idMap == byColor.idMap) << c.file;
        EXPECT_TRUE(Pixels(loaded.picture.get()) == Pixels(byColor.picture.get())) << c.file;
    }
}

TEST_F(PictureFilesTest, PalettesWithAKeyTranslucencyOrStrayIndexes)
{
    struct Case
    {
        const char* name;
        int colorKey;       // -1: none
        uint8_t alpha1;     // alpha of palette entry 1
        int paletteSize;
        uint8_t strayIndex; // written at one pixel
        bool paletted;
    } cases[] = {
        {"plain", -1, 255, 4, 3, true},
        {"colour key", 2, 255, 4, 2, true},
        {"translucent entry", -1, 128, 4, 1, true},
        {"index past the palette", -1, 255, 3, 7, false},
    };
    for (const Case& c : cases) {
        PictureSurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 8, SDL_PIXELFORMAT_INDEX8));
        ASSERT_TRUE(surface);
        const SDL_Color colors[4] = {{0, 0, 0, 255}, {200, 10, 30, c.alpha1}, {255, 255, 255, 255}, {5, 90, 180, 255}};
        SDL_Palette* palette = SDL_AllocPalette(c.paletteSize);
        SDL_SetPaletteColors(palette, colors, 0, c.paletteSize);
        SDL_SetSurfacePalette(surface.get(), palette);
        SDL_FreePalette(palette);
        if (c.colorKey >= 0)
            SDL_SetColorKey(surface.get(), SDL_TRUE, static_cast<Uint32>(c.colorKey));
        auto* pixels = static_cast<uint8_t*>(surface->pixels);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                pixels[y * surface->pitch + x] = static_cast<uint8_t>((x + y) % std::min(c.paletteSize, 4));
        pixels[surface->pitch + 2] = c.strayIndex;
        EXPECT_EQ(ExpectSameBothWays(surface.get(), c.name), c.paletted) << c.name;
    }
}

} // namespace
