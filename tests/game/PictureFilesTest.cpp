// A picture's id map is the same whichever way the id image is read: straight
// from a paletted image's indexes or by converting every pixel.
#include "PictureEnv.h"
#include "engine/images/ImageFile.h"
#include "game/PictureFile.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The id map's colours, rows top to bottom.
std::vector<uint32_t> Values(const PictureIdMap& map)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            out.push_back(map.At(x, y));
    return out;
}

// Both ways on the same decoded image. Answers whether the image had a
// palette to read from.
bool ExpectSameBothWays(SDL_Surface* decoded, const std::string& what)
{
    PictureFiles byColor;
    EXPECT_TRUE(BuildPictureIdMapByColor(PictureSurfacePtr(SDL_DuplicateSurface(decoded)), byColor)) << what;
    PictureFiles byIndex;
    const bool paletted = BuildPictureIdMapFromPalette(decoded, byIndex);
    if (!paletted) {
        EXPECT_TRUE(byIndex.idMap.Empty()) << what << ": nothing made without a palette";
        return false;
    }
    EXPECT_EQ(byIndex.width, byColor.width) << what;
    EXPECT_EQ(byIndex.height, byColor.height) << what;
    EXPECT_EQ(byIndex.idMap.CodeBytes(), 1) << what << ": a palette index a pixel";
    EXPECT_TRUE(Values(byIndex.idMap) == Values(byColor.idMap)) << what << " id map";
    return true;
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
        ASSERT_TRUE(BuildPictureIdMapByColor(PictureSurfacePtr(LoadImageSurface(description.idImage)), byColor));
        EXPECT_TRUE(Values(loaded.idMap) == Values(byColor.idMap)) << c.file;
        // Two bytes a pixel at most for a picture of few colours.
        EXPECT_LE(loaded.idMap.CodeBytes(), 2) << c.file;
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
