/*
 * Loads a list of tilesets from fixture files and checks the records, then follows the selection
 * through loading, reuse and release of tile images. Loading the list only fills in names and
 * numbers; a tile's image is set when its tileset is selected, and the loaded flag keeps a second
 * selection from repeating that. The list and the current index are shared state, so each test
 * ends with FreeTilesets.
 */
#include "GameTestSupport.h"
#include "game/Tilesets.h"

#include <gtest/gtest.h>

namespace {

class TilesetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list names three tilesets but only two of their files are installed, which leaves
        // "ghost" without one.
        for (const char* name : {"tilesets.xml", "classic.xml", "bright.xml"})
            ASSERT_TRUE(InstallFixture(home, std::string("game/tilesets/") + name, std::string("tilesets/") + name));
        LoadTilesets("user:tilesets/tilesets.xml");
    }
    void TearDown() override
    {
        FreeTilesets();
    }

    TempDataHome home;
};

TEST_F(TilesetsTest, RecordsFromTheFiles)
{
    const auto& tilesets = GetTilesets();
    ASSERT_EQ(tilesets.size(), 3u);
    EXPECT_EQ(tilesets[0]->name, "classic");
    EXPECT_EQ(tilesets[0]->preview.imageName, "tilesets/classic_preview");
    EXPECT_EQ(tilesets[2]->name, "ghost"); // its file is missing: no tiles
    EXPECT_TRUE(tilesets[2]->tiles.empty());

    const TilesetRecord& classic = *tilesets[0];
    ASSERT_EQ(classic.tiles.size(), 2u);
    const TileInfo& a = *classic.tiles[0];
    EXPECT_EQ(a.group, 1);
    EXPECT_EQ(a.type, 2);
    EXPECT_EQ(a.sprite, "tiles/classic_a");
    EXPECT_EQ(a.mast, 3);
    EXPECT_EQ(a.overColor, 7);
    const TileInfo& b = *classic.tiles[1];
    EXPECT_EQ(b.group, 4);
    EXPECT_EQ(b.type, 0);
    EXPECT_EQ(b.sprite, "");
    EXPECT_EQ(b.mast, 0);
    EXPECT_EQ(b.overColor, -1);
    ASSERT_EQ(classic.numberShapes.size(), 1u);
    EXPECT_EQ(classic.numberShapes[0]->type, 5);

    // Every "numbers" entry stays, also without a font in the font table.
    ASSERT_EQ(classic.numberFonts.size(), 3u);
    EXPECT_EQ(classic.numberFonts[0].id, "digits");
    EXPECT_EQ(classic.numberFonts[1].id, "big");
    EXPECT_EQ(classic.numberFonts[2].id, "unknown");
    // The ids are kept in file order while the font pointers stay null.
    for (const TilesetNumberFont& entry : classic.numberFonts)
        EXPECT_EQ(entry.font, nullptr) << entry.id;
}

TEST_F(TilesetsTest, SelectionLoadsOnceAndReleases)
{
    SelectTileset(0);
    // This pointer is used to the end of the test, so it relies on records staying in place while
    // the selection changes.
    TilesetRecord* classic = GetCurrentTileset();
    ASSERT_NE(classic, nullptr);
    EXPECT_TRUE(classic->loaded);
    EXPECT_EQ(classic->tiles[0]->image.imageName, "tiles/classic_a");
    EXPECT_EQ(classic->tiles[1]->image.imageName, ""); // no sprite, no image
    EXPECT_TRUE(classic->numberShapes[0]->image.imageName.empty()); // shapes are not loaded

    // A second selection loads nothing again.
    classic->tiles[0]->image.imageName = "marker";
    SelectTileset(0);
    // Loading again would have put "tiles/classic_a" back over the marker.
    EXPECT_EQ(classic->tiles[0]->image.imageName, "marker");

    // An unknown name leaves the current tileset alone.
    SelectTilesetByName("nope");
    EXPECT_EQ(GetCurrentTileset(), classic);
    SelectTilesetByName("bright");
    EXPECT_EQ(GetCurrentTilesetIndex(), 1);
    EXPECT_EQ(GetCurrentTileset()->tiles[0]->image.imageName, "tiles/bright_a");
    EXPECT_EQ(FindTileset("classic"), classic);
    // Names are compared with case.
    EXPECT_EQ(FindTileset("Classic"), nullptr);

    SelectTileset(0);
    // Release clears the loaded flag but keeps the record, so the next selection loads the images
    // again and the marker gives way to the real name.
    ReleaseTileImages();
    EXPECT_FALSE(classic->loaded);
    SelectTileset(0);
    EXPECT_TRUE(classic->loaded);
    EXPECT_EQ(classic->tiles[0]->image.imageName, "tiles/classic_a");

    // Indexes outside the list select nothing and release nothing.
    SelectTileset(7);
    EXPECT_EQ(GetCurrentTileset(), nullptr);
    // With no current tileset there is nothing to release, and the call must cope with that.
    ReleaseTileImages();
    SelectTileset(-1);
    EXPECT_EQ(GetCurrentTileset(), nullptr);
}

TEST(TilesetsLoadTest, MissingListLeavesNone)
{
    // No file is installed here, so the load fails to find its list. Selecting, releasing and
    // freeing must still work on an empty list.
    TempDataHome home;
    LoadTilesets("user:tilesets/none.xml");
    EXPECT_TRUE(GetTilesets().empty());
    SelectTileset(0);
    EXPECT_EQ(GetCurrentTileset(), nullptr);
    ReleaseTileImages();
    FreeTilesets();
}

} // namespace
