// The shipped effect assets: every path of "trajectories.dat" reads whole
// and its stored lengths agree with the game's own measure, and every
// particle description finds its texture and rectangles.
#include "support/RenderFixture.h"

#include "engine/motion/ParticleSystem.h"
#include "engine/images/TextureCache.h"
#include "engine/motion/TrajectoryLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Draws into a small surface with the repository's assets as the working
// folder's "assets/".
class ShippedAssets : public ::testing::Test
{
protected:
    // The folder link has to stand before a test body loads anything, because names such as
    // "trajectories.dat" are resolved against the work folder's assets.
    ShippedAssets() : fx(8, 8)
    {
        // create_directory_symlink fails when its target name is taken, so whatever stands at
        // "assets" goes first. remove_all deletes a link itself and does not follow it, so a link
        // left there would not cost the repository its files.
        fs::remove_all(fx.WorkFolder() + "/assets");
        fs::create_directory_symlink(fs::path(RZ_SOURCE_DIR) / "assets", fx.WorkFolder() + "/assets");
    }
    RenderFixture fx;
};

TEST_F(ShippedAssets, TrajectoriesReadWholeWithMeasuredLengths)
{
    TrajectoryLibrary library;
    ASSERT_TRUE(library.Load("trajectories.dat"));
    // An empty library would pass the loop below without checking a single path.
    ASSERT_GE(library.Count(), 1);
    for (int i = 0; i < library.Count(); ++i) {
        // A copy, because MeasureSegments writes new lengths into the path it is called on; the
        // library's own record keeps the stored ones for comparison.
        Trajectory stored = *library.At(i);
        ASSERT_GE(stored.pointCount, 2) << stored.name;
        EXPECT_FALSE(stored.name.empty());
        // Compares addresses, not contents: if two paths shared a name, Find could return just one
        // of them and the other index would fail here.
        EXPECT_EQ(library.Find(stored.name), library.At(i)) << "names are unique";
        Trajectory measured = stored;
        measured.MeasureSegments();
        for (int p = 0; p < stored.pointCount; ++p)
            EXPECT_NEAR(stored.points[p].length, measured.points[p].length, 0.01f) << stored.name << " " << p;
        EXPECT_GT(stored.totalLength, 0.0f);
    }
}

TEST_F(ShippedAssets, ParticleDescriptionsFindTheirTextures)
{
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(RZ_SOURCE_DIR) / "assets" / "particles")) {
        if (entry.path().extension() != ".ini")
            continue;
        ++files;
        const std::string name = "particles/" + entry.path().filename().string();
        ParticleSystem system;
        // No area texture is handed over, so a description has to load without one.
        ASSERT_TRUE(system.Load(name, TexturePtr())) << name;
        ASSERT_TRUE(system.texture) << name;
        EXPECT_FALSE(system.textureRects.empty()) << name;
        system.Fire(4.0f, 4.0f);
        // Half a second in steps of 1/60 s. A description that emits too slowly to have a particle
        // alive by then fails the count below.
        for (int i = 0; i < 30; ++i) {
            system.Update(1.0f / 60.0f);
            system.MoveParticles(1.0f / 60.0f);
        }
        EXPECT_GT(system.ParticleCount(), 0) << name;
        system.Render(1.0f, 0.0f, 0.0f);
    }
    // Guards against a folder without descriptions, where the loop body never runs and nothing
    // would be tested.
    EXPECT_GE(files, 1);
}

TEST_F(ShippedAssets, EffectTexturesLoad)
{
    for (const char* name : {"textures/fx/particles", "textures/effect/particles", "textures/rings/ringyellow",
                             "textures/rings/ringblue", "textures/rings/ringgreen", "textures/rings/ovalyellow",
                             "textures/rings/ovalblue", "textures/rings/ovalgreen",
                             "textures/effect/rings/ringwhite"}) {
        TexturePtr texture = LoadTextureCached(name);
        // ASSERT rather than EXPECT, since the next line dereferences the texture.
        ASSERT_TRUE(texture) << name;
        EXPECT_GT(texture->Width(), 0) << name;
    }
    // The spark sheet holds the cells the effects cut from it.
    TexturePtr sparks = LoadTextureCached("textures/effect/particles");
    // Dereferenced without a check of its own: the loop above has already asserted that this name
    // loads.
    EXPECT_GE(sparks->Width(), 64);
    EXPECT_GE(sparks->Height(), 96);
}

} // namespace
