// The fifteen puzzle through a save: a tile whose record gives no value is
// kept like any other, so the restored board looks and plays as before.
#include "TextKindsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Cells 40 pixels apart, tiles 30 pixels wide.
int CellCentre(int index) { return 5 + index * 40 + 15; }

// Fifteen red tiles with values and one green tile without: the deal puts
// the green one in the last cell, and the board has no gap.
std::string BoardWithoutValue()
{
    std::string xml = "<object id='tag' type='tag_object' x='0' y='0' w='200' h='200'>";
    for (int i = 0; i < 16; ++i)
        xml += "<pos x='" + std::to_string(5 + (i % 4) * 40) + "' y='" + std::to_string(5 + (i / 4) * 40) + "'/>";
    for (int v = 1; v <= 15; ++v)
        xml += "<image val='" + std::to_string(v) + "' filename='img/red.png'/>";
    return xml + "<image filename='img/green.png'/></object>\n";
}

class TagSave : public TextKindsTest
{
protected:
    // What a press on the tile above the last cell does, and the frame after.
    std::vector<std::string> PressAboveTheLastCell(TRoom* room, Rgba& above, Rgba& last)
    {
        Click(room, CellCentre(3), CellCentre(2));
        Run(room, 0.25f);
        above = PixelAt(room, CellCentre(3), CellCentre(2));
        last = PixelAt(room, CellCentre(3), CellCentre(3));
        return recorder.Take();
    }
};

TEST_F(TagSave, TileWithoutValueStaysThroughASave)
{
    WriteSolidPng("img/red.png", 30, 30, kPureRed);
    WriteSolidPng("img/green.png", 30, 30, kPureGreen);
    const std::string objects = BoardWithoutValue();
    TRoom* room = Load(objects);
    ASSERT_TRUE(SameColour(PixelAt(room, CellCentre(3), CellCentre(3)), kPureGreen));
    const std::vector<uint8_t> first = Save(room);

    TRoom* restored = nullptr;
    EXPECT_EQ(Resave(objects, first, &restored), first);
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(SameColour(PixelAt(restored, CellCentre(3), CellCentre(3)), kPureGreen));
    EXPECT_TRUE(SameColour(PixelAt(restored, CellCentre(3), CellCentre(2)), kPureRed));

    // Played on, the restored board does what the loaded one does: the
    // last cell is taken, so the tile above it can't move.
    Rgba above{}, last{};
    const std::vector<std::string> played = PressAboveTheLastCell(room, above, last);
    EXPECT_NE(std::find(played.begin(), played.end(), "sound wrong"), played.end());
    Rgba restoredAbove{}, restoredLast{};
    EXPECT_EQ(PressAboveTheLastCell(restored, restoredAbove, restoredLast), played);
    EXPECT_TRUE(SameColour(restoredAbove, above));
    EXPECT_TRUE(SameColour(restoredLast, last));
    EXPECT_EQ(Save(restored), Save(room));
}

// Fourteen red tiles and a tile value without a picture: the deal puts the
// valued gap in a cell of its choice and the plain gap in the last cell.
std::string BoardWithValuedGap()
{
    std::string xml = "<object id='tag' type='tag_object' x='0' y='0' w='200' h='200'>";
    for (int i = 0; i < 16; ++i)
        xml += "<pos x='" + std::to_string(5 + (i % 4) * 40) + "' y='" + std::to_string(5 + (i / 4) * 40) + "'/>";
    for (int v = 1; v <= 14; ++v)
        xml += "<image val='" + std::to_string(v) + "' filename='img/red.png'/>";
    return xml + "<image val='15'/></object>\n";
}

// A cell without a picture stays one: played on after a restore, presses on
// the tiles around it do what they do on the board that was saved.
TEST_F(TagSave, CellWithoutPictureStaysFreeThroughASave)
{
    WriteSolidPng("img/red.png", 30, 30, kPureRed);
    const std::string objects = BoardWithValuedGap();
    TRoom* room = Load(objects);
    // Black cells: the hidden tile of cell 3, the last cell and the valued
    // gap, found where the board is drawn.
    int gap = -1;
    for (int cell = 0; cell < 15; ++cell) {
        if (cell != 3 && SameColour(PixelAt(room, CellCentre(cell % 4), CellCentre(cell / 4)), Rgba{0, 0, 0, 255}))
            gap = cell;
    }
    ASSERT_GE(gap, 0);
    const std::vector<uint8_t> first = Save(room);
    TRoom* restored = nullptr;
    EXPECT_EQ(Resave(objects, first, &restored), first);
    ASSERT_NE(restored, nullptr);

    // Presses on the neighbours of the gap, then the board's colours.
    const auto playOn = [&](TRoom* board) {
        std::vector<std::string> seen;
        const int row = gap / 4, column = gap % 4;
        const int around[4][2] = {{row - 1, column}, {row + 1, column}, {row, column - 1}, {row, column + 1}};
        for (const auto& rc : around) {
            if (rc[0] < 0 || rc[1] < 0 || rc[0] > 3 || rc[1] > 3)
                continue;
            Click(board, CellCentre(rc[1]), CellCentre(rc[0]));
            Run(board, 0.25f);
            for (const std::string& event : recorder.Take())
                seen.push_back(event);
        }
        for (int cell = 0; cell < 16; ++cell)
            seen.push_back(SameColour(PixelAt(board, CellCentre(cell % 4), CellCentre(cell / 4)), kPureRed) ? "red"
                                                                                                             : "-");
        return seen;
    };
    const std::vector<std::string> played = playOn(room);
    EXPECT_EQ(playOn(restored), played);
    EXPECT_EQ(Save(restored), Save(room));
}

} // namespace
