/*
 * Checks how an image name becomes a texture: which file answers it, when loads share one texture,
 * how a colour image and a mask are joined, which names are refused, and which alpha and colour
 * maps stay readable. The tests set up a RenderFixture, write small images, load them by name and
 * compare paths, sizes or texels. Loaded textures stay in a shared cache while handles to them
 * exist, so the scope and release order of handles matter here.
 */
#include "support/RenderFixture.h"

#include "engine/images/TextureCache.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

Rgba Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return Rgba{r, g, b, a};
}

// Red component of texel (0, 0) as drawn on black.
uint32_t DrawnColour(const TexturePtr& t, RenderFixture& fx)
{
    fx.Clear(0, 0, 0);
    DrawParams p(DrawPoint{0, 0}, 1, 1, 0);
    p.blendMode = kBlendNone;
    t->Draw(p);
    fx.ReadBack();
    // The mask drops the top byte and leaves red, green and blue: an opaque green texel comes back
    // as 0x00FF00.
    return fx.Pixel(0, 0) & 0xFFFFFF;
}

TEST(TextureLoadTest, PngWinsOverJpgAndExtensionsAreTakenAsGiven)
{
    RenderFixture fx(8, 8);
    // Both files share the stem but not the colour, so the drawn pixel tells which one answered:
    // green for the PNG, blue for the JPEG.
    RenderFixture::WritePng("pic.png", 2, 2, [](int, int) { return Solid(0, 255, 0); });
    RenderFixture::WriteJpg("pic.jpg", 2, 2, Solid(0, 0, 255));
    RenderFixture::WriteJpg("only.jpg", 3, 3, Solid(255, 0, 0));

    TexturePtr pic = LoadTextureCached("pic");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->FilePath(), "assets/pic.png");
    EXPECT_EQ(pic->Name(), "pic");
    EXPECT_EQ(DrawnColour(pic, fx), 0x00FF00u);

    // pic still holds the PNG here, so this also shows that the name with its extension is not
    // answered by the texture cached for the bare name.
    TexturePtr jpg = LoadTextureCached("pic.jpg");
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg->FilePath(), "assets/pic.jpg");

    TexturePtr fallback = LoadTextureCached("only"); // no PNG: the JPEG is tried next
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->FilePath(), "assets/only.jpg");
    EXPECT_EQ(fallback->Width(), 3);

    EXPECT_FALSE(LoadTextureCached("missing"));
    EXPECT_FALSE(LoadTextureCached("only.png")); // an explicit extension is not replaced
    EXPECT_FALSE(LoadTextureCached(""));
}

TEST(TextureLoadTest, CacheSharesWhileAliveAndReloadsAfterRelease)
{
    RenderFixture fx(8, 8);
    RenderFixture::WritePng("a.png", 2, 2, [](int, int) { return Solid(1, 2, 3); });
    TexturePtr first = LoadTextureCached("a.png");
    ASSERT_TRUE(first);
    std::remove("assets/a.png"); // a second load would fail now
    TexturePtr second = LoadTextureCached("a.png");
    EXPECT_EQ(first, second);
    // The two handles are the whole count: the cache can find the texture without owning a share
    // of it.
    EXPECT_EQ(first.UseCount(), 2);

    first.Release();
    second.Reset();
    EXPECT_FALSE(LoadTextureCached("a.png")); // freed with its last handle; file gone

    // The new file is 4 x 1 where the old one was 2 x 2, so the width proves a fresh read after
    // the failed load.
    RenderFixture::WritePng("a.png", 4, 1, [](int, int) { return Solid(9, 9, 9); });
    TexturePtr third = LoadTextureCached("a.png");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->Width(), 4);
}

// What LiveCachedTextures gives keeps each texture for the next load of its
// name, and holds only the textures alive when it was taken.
TEST(TextureLoadTest, LiveTexturesHeldOutliveTheirUsers)
{
    RenderFixture fx(8, 8);
    RenderFixture::WritePng("kept.png", 2, 2, [](int, int) { return Solid(1, 2, 3); });
    RenderFixture::WritePng("gone.png", 2, 2, [](int, int) { return Solid(4, 5, 6); });
    TexturePtr kept = LoadTextureCached("kept.png");
    ASSERT_TRUE(kept);
    {
        TexturePtr gone = LoadTextureCached("gone.png");
        ASSERT_TRUE(gone);
    }
    std::vector<TexturePtr> held = LiveCachedTextures();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0], kept);

    // A plain pointer for comparing identity; it owns nothing. held keeps the texture alive until
    // after the comparison, so the address cannot have been reused by a new texture.
    const TTexture* before = kept.Get();
    kept.Reset();
    std::remove("assets/kept.png"); // only the held texture can answer now
    TexturePtr again = LoadTextureCached("kept.png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Get(), before);

    // again and held own the last two shares; with either left, the load below would succeed
    // although the file is gone.
    again.Reset();
    held.clear();
    EXPECT_FALSE(LoadTextureCached("kept.png"));
    EXPECT_EQ(LiveCachedTextureCount(), 0u);
}

TEST(TextureLoadTest, ColourJpegWithPngMaskIsOnePairTexture)
{
    RenderFixture fx(8, 8);
    RenderFixture::WriteJpg("tiles/leaf.jpg", 4, 2, Solid(0, 200, 0));
    RenderFixture::WritePng("tiles/leaf.png", 4, 2, [](int x, int) {
        const uint8_t g = x < 2 ? 255 : 40;
        return Solid(g, g, g);
    });
    TexturePtr pair = LoadMaskedTextureCached("tiles/leaf", "tiles/leaf", true);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->FilePath(), "assets/tiles/leaf.jpg");
    EXPECT_EQ(pair->MaskPath(), "assets/tiles/leaf.png");
    EXPECT_EQ(pair->AlphaAt(0, 0), 255);
    EXPECT_EQ(pair->AlphaAt(3, 1), 40);
    EXPECT_FALSE(pair->HasColorMap());

    fx.Clear(0, 0, 0);
    pair->Draw(DrawParams(DrawPoint{0, 0}, 1, 1, 0));
    fx.ReadBack();
    EXPECT_NEAR(fx.At(0, 0).g, 200, 3);
    // 200 * 40 / 255 is 31 in whole numbers: the colour scaled by the mask over black. The
    // tolerance of 3 leaves room for JPEG loss and rounding.
    EXPECT_NEAR(fx.At(3, 0).g, 200 * 40 / 255, 3);

    // The cache key is the colour name: a single-file request for it now
    // gets the pair.
    EXPECT_EQ(LoadTextureCached("tiles/leaf"), pair);
}

TEST(TextureLoadTest, PalettedGreyMaskGivesAlphaAndWhiteWithoutColour)
{
    RenderFixture fx(8, 8);
    // Levels are 0, 100 and 200. A fourth column would give 300, which wraps to 44 in a byte, so
    // the x * 100 check below holds for this width but not for a wider image.
    RenderFixture::WriteGreyPalettedPng("mask_only.png", 3, 1, [](int x, int) { return uint8_t(x * 100); });
    // With false as the last argument a missing colour image is accepted and the mask alone makes
    // the texture.
    TexturePtr t = LoadMaskedTextureCached("mask_missing", "mask_only.png", false);
    ASSERT_TRUE(t);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(t->AlphaAt(x, 0), x * 100);
    fx.Clear(0, 0, 0);
    t->Draw(DrawParams(DrawPoint{0, 0}, 1, 1, 0));
    fx.ReadBack();
    EXPECT_NEAR(fx.At(2, 0).r, 200, 2); // white at alpha 200 over black
    // Another missing name is used because t is still alive under the first one, and the cache
    // could answer that name without a load.
    EXPECT_FALSE(LoadMaskedTextureCached("mask_missing2", "mask_only.png", true)); // colour required
}

TEST(TextureLoadTest, PairFailures)
{
    RenderFixture fx(8, 8);
    RenderFixture::WriteJpg("big.jpg", 4, 4, Solid(1, 1, 1));
    RenderFixture::WritePng("small.png", 2, 2, [](int, int) { return Solid(255, 255, 255); });
    EXPECT_FALSE(LoadMaskedTextureCached("big", "small", true));      // sizes differ
    EXPECT_FALSE(LoadMaskedTextureCached("x.png", "x.png", true));    // same path twice
    EXPECT_FALSE(LoadMaskedTextureCached("nothing", "nothing", true));
}

TEST(TextureLoadTest, UnderscoreNameWithoutPairStillLoadsAsOneImage)
{
    RenderFixture fx(8, 8);
    RenderFixture::WritePng("btn_play.png", 5, 3, [](int, int) { return Solid(7, 7, 7); });
    RenderFixture::WriteJpg("bg_sky.jpg", 2, 2, Solid(0, 0, 200));
    RenderFixture::WritePng("bg_sky.png", 2, 2, [](int x, int) { return Solid(x ? 255 : 0, 0, 0); });

    TexturePtr single = GetTexture("btn_play.png", true);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->Width(), 5);
    TexturePtr noExt = GetTexture("btn_play", true);
    ASSERT_TRUE(noExt);
    EXPECT_EQ(noExt->FilePath(), "assets/btn_play.png");

    TexturePtr pair = GetTexture("bg_sky", true); // a real pair is still a pair
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->MaskPath(), "assets/bg_sky.png");
    // The mask PNG is itself opaque, so the 0 comes from its black first column being taken as
    // alpha.
    EXPECT_EQ(pair->AlphaAt(0, 0), 0);
}

TEST(TextureLoadTest, NamesThatLeaveTheAssetsFolderAreRefused)
{
    RenderFixture fx(8, 8);
    RenderFixture::WritePng("inside.png", 2, 2, [](int, int) { return Solid(1, 1, 1); });
    // A file outside assets/ that "../" would reach.
    RenderFixture::WritePng("../outside.png", 2, 2, [](int, int) { return Solid(1, 1, 1); });
    // Without this check the refusals below could pass merely because the file was missing.
    ASSERT_TRUE(std::filesystem::exists(fx.WorkFolder() + "/outside.png"));
    const std::string absolute = fx.WorkFolder() + "/outside.png";
    // The last name goes down into sub and then up twice, so it ends beside assets/ although it
    // does not begin with "../".
    for (const std::string& name : {std::string("../outside.png"), std::string("../outside"), absolute,
                                    std::string("sub/../../outside.png")}) {
        EXPECT_FALSE(LoadTextureCached(name)) << name;
        EXPECT_FALSE(GetTexture(name, false)) << name;
        // A merely missing colour image is accepted with false, as the mask_missing case shows, so
        // an empty result here means that a refused name fails the whole load even with a good
        // mask.
        EXPECT_FALSE(LoadMaskedTextureCached(name, "inside.png", false)) << name;
        EXPECT_FALSE(LoadMaskedTextureCached("inside", name, false)) << name;
    }
    EXPECT_TRUE(LoadTextureCached("inside.png"));
    // Every refusal is logged, by name.
    const std::string log = ReadTextFile(fx.Home().UserFolder() + "/log.txt");
    EXPECT_NE(log.find("refused image name sub/../../outside.png\n"), std::string::npos) << log;
    EXPECT_NE(log.find("refused image name " + absolute + "\n"), std::string::npos) << log;
}

TEST(TextureLoadTest, UserFolderCopyIsFoundByFileName)
{
    RenderFixture fx(8, 8);
    const std::string user = fx.Home().UserFolder();
    std::filesystem::create_directories(user);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFF102030);
    ASSERT_EQ(IMG_SavePNG(s, (user + "/photo.png").c_str()), 0);
    SDL_FreeSurface(s);
    // This test puts nothing at gallery/photo.png under assets/; the folder part is dropped and
    // the bare file name is found in the user folder.
    TexturePtr t = LoadTextureCached("gallery/photo.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Width(), 6);
    EXPECT_EQ(t->FilePath(), user + "/photo.png");
}

struct MapCase
{
    bool keepAlpha;
    bool keepColor;
};

class TextureMaps : public ::testing::TestWithParam<MapCase> {};

TEST_P(TextureMaps, SwitchesDecideWhichMapsAreKept)
{
    const MapCase c = GetParam();
    RenderFixture fx(8, 8);
    // Texel values encode the position: (2, 1) is red 12, green 21, blue 30 and alpha 201. Alpha
    // at (0, 1) is 1 and not 0, so running past the end of row 0 would be noticed below.
    RenderFixture::WritePng("maps.png", 3, 2, [](int x, int y) {
        return Rgba{uint8_t(10 + x), uint8_t(20 + y), 30, uint8_t(x * 100 + y)};
    });
    TexturePtr t;
    {
        // The switches count at load time. They go back to their defaults when maps leaves scope,
        // while t keeps what it was loaded with.
        ScopedTextureMaps maps(c.keepAlpha, c.keepColor);
        t = LoadTextureCached("maps.png");
    }
    EXPECT_FALSE(KeepAlphaMap()); // the switches are back to their defaults
    EXPECT_FALSE(KeepColorMap());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->HasAlphaMap(), c.keepAlpha);
    EXPECT_EQ(t->HasColorMap(), c.keepColor);
    EXPECT_EQ(t->AlphaAt(2, 1), c.keepAlpha ? 201 : 0);
    EXPECT_EQ(t->AlphaAt(1, 0), c.keepAlpha ? 100 : 0);
    uint8_t rgb[3] = {0, 0, 0};
    EXPECT_EQ(t->RGBAt(2, 1, rgb), c.keepColor);
    if (c.keepColor) {
        EXPECT_EQ(rgb[0], 12);
        EXPECT_EQ(rgb[1], 21);
        EXPECT_EQ(rgb[2], 30);
    }
    // Both axes are bounded: (width, 0) is not the next row's first texel.
    EXPECT_EQ(t->AlphaAt(3, 0), 0);
    EXPECT_EQ(t->AlphaAt(-1, 0), 0);
    EXPECT_EQ(t->AlphaAt(0, 2), 0);
    EXPECT_FALSE(t->RGBAt(3, 0, rgb));
    EXPECT_FALSE(t->RGBAt(0, -1, rgb));
}

INSTANTIATE_TEST_SUITE_P(Switches, TextureMaps,
                         ::testing::Values(MapCase{true, false}, MapCase{false, false}, MapCase{false, true},
                                           MapCase{true, true}));

// A texture alive in the cache was loaded with the switches of its first
// load; a later load that asks for a map it lacks gets that map on the same
// texture, with the image's values.
TEST(TextureMapsOnCacheHit, LaterLoadsGetTheMapsTheyAskFor)
{
    struct Case
    {
        const char* label;
        const char* name;
        MapCase first, later;
    };
    const Case cases[] = {
        {"alpha map after a bounds-only load", "maps_a.png", {false, false}, {true, false}},
        {"colour map after a plain load", "maps_c.png", {true, false}, {true, true}},
        {"both after a load without maps", "maps_b.png", {false, false}, {true, true}},
        {"a colour and mask pair gets its colour map", "pair_c", {true, false}, {true, true}},
    };
    RenderFixture fx(8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool pair = std::string(c.name) == "pair_c";
        if (pair) {
            // The PNG writer under a .jpg name keeps the colours exact, so 62 and 1 can be
            // compared without a tolerance.
            RenderFixture::WritePng("pair_c.jpg", 3, 2, [](int x, int y) { return Solid(uint8_t(60 + x), uint8_t(y), 0); });
            // The mask level is in red alone, with no y term: alpha at (2, 1) is 200 here and 201
            // for the single images.
            RenderFixture::WritePng("pair_c.png", 3, 2, [](int x, int) { return Solid(uint8_t(x * 100), 0, 0); });
        } else {
            RenderFixture::WritePng(c.name, 3, 2, [](int x, int y) {
                return Rgba{uint8_t(60 + x), uint8_t(y), 0, uint8_t(x * 100 + y)};
            });
        }
        auto load = [&] { return pair ? LoadMaskedTextureCached(c.name, c.name, true) : LoadTextureCached(c.name); };
        TexturePtr first;
        {
            ScopedTextureMaps maps(c.first.keepAlpha, c.first.keepColor);
            first = load();
        }
        ASSERT_TRUE(first);
        EXPECT_EQ(first->HasColorMap(), false);
        TexturePtr later;
        {
            ScopedTextureMaps maps(c.later.keepAlpha, c.later.keepColor);
            // first is still held, so this load is answered from the cache and has to add the map
            // to the existing texture.
            later = load();
        }
        EXPECT_EQ(later, first) << "one texture for the name";
        EXPECT_EQ(later->HasAlphaMap(), true);
        EXPECT_EQ(later->HasColorMap(), c.later.keepColor);
        EXPECT_EQ(later->AlphaAt(2, 1), pair ? 200 : 201);
        uint8_t rgb[3] = {0, 0, 0};
        EXPECT_EQ(later->RGBAt(2, 1, rgb), c.later.keepColor);
        if (c.later.keepColor) {
            EXPECT_EQ(rgb[0], 62);
            EXPECT_EQ(rgb[1], 1);
        }
    }
}

} // namespace
