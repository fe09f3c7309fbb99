// The maze and the fifteen puzzle: reachability and rolls, the deal's
// parity, slides and solved detection, damaged element contents and saves.
#include "../SceneRecorder.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "scene/objects/LabyrinthObject.h"
#include "scene/objects/TagObject.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One frame at 60 frames a second. Run advances rooms by this amount, so the times given in the
// tests are met to within about a frame.
constexpr float kPuzzleStep = 1.0f / 60.0f;

// A 3 x 4 maze at (100, 100) with 40-pixel cells.
//   . . . #
//   # . # .
//   . . . .
std::string Maze(const std::string& start, const std::string& rows =
                                               "<map row=\"0 0 0 1\"/><map row=\"1 0 2 0\"/><map row=\"0 0 0 0\"/>",
                 const std::string& attributes = "rows=\"3\" cols=\"4\"")
{
    // The grid starts at the object's own (100, 100), so the centre of cell (row, column) is (120
    // + 40 * column, 120 + 40 * row). The exit is fixed at row 2, column 3, centre (240, 200). The
    // start, the rows and the grid size are raw XML pieces, which lets a test pass broken ones.
    return "<object id=\"maze\" type=\"labyrinth_object\" x=\"100\" y=\"100\" " + attributes +
           " ballobj=\"ball\" uae=\"exit\" hint=\"blocked\">\n<rect width=\"40\" height=\"40\"/>\n<map_desc " + start +
           " end_i=\"2\" end_j=\"3\">" + rows +
           "</map_desc>\n<object id=\"ball\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" tcx=\"-10\" tcy=\"-10\"/>\n</object>\n";
}

class Puzzles : public SceneInteraction
{
protected:
    // The cast gives null when the room has no such object or it was built as another type, so
    // tests that check creation assert on the result first.
    TLabyrinthObject* MazeOf(TRoom* room) { return dynamic_cast<TLabyrinthObject*>(room->FindObjectById("maze")); }

    static void PressCell(TRoom* room, int row, int column)
    {
        // Aims 5 pixels inside the cell's top left corner: row 2, column 3 is clicked at (225,
        // 185). A row or column of -1 gives a point outside the grid, which the damaged map test
        // relies on.
        Click(room, 100 + column * 40 + 5, 100 + row * 40 + 5);
    }

    static void Run(TRoom* room, float seconds)
    {
        // The room gets many small updates instead of one large one, as in play. The count rounds
        // up: 0.25 seconds takes about 15 updates, and a time of zero takes none.
        for (float t = 0.0f; t < seconds; t += kPuzzleStep)
            room->Update(kPuzzleStep);
    }
};

TEST_F(Puzzles, MazeReachability)
{
    TLabyrinthObject* maze = MazeOf(LoadRoom(Maze("start_i=\"0\" start_j=\"1\"")));
    ASSERT_NE(maze, nullptr);
    EXPECT_EQ(maze->GetKind(), 26);
    struct Case
    {
        int row, column;
        bool reachable;
    };
    // Seen from (0, 1), a reachable cell lies in the same row or column with no wall on the way.
    // (2, 1) is two cells down through the free (1, 1), so a move may cross several cells.
    const std::vector<Case> cases = {
        {0, 1, false}, // the ball's own cell
        {0, 0, true},  {0, 2, true},
        {0, 3, false}, // a wall on the target
        {1, 1, true},  {2, 1, true},
        {1, 0, false}, // diagonal
        {2, 2, false}, // elsewhere
        {-1, 1, false}, {0, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(maze->IsReachable(c.row, c.column), c.reachable);
    }
    // Only 1 is a wall; other values are free cells.
    EXPECT_FALSE(maze->IsWall(1, 2));
    // The second row is "1 0 2 0": column 0 holds 1 and blocks, while the 2 in column 2 does not.
    EXPECT_TRUE(maze->IsWall(1, 0));
}

TEST_F(Puzzles, MazeBallRollsAndReportsOnEveryArrival)
{
    TRoom* room = LoadRoom(Maze("start_i=\"2\" start_j=\"0\""));
    TLabyrinthObject* maze = MazeOf(room);
    TObject* ball = maze->Ball();
    ASSERT_NE(ball, nullptr);
    // The ball rests with its position on the cell's centre: for row 2, column 0 that is x = 100 +
    // 20 and y = 100 + 2 * 40 + 20.
    EXPECT_NEAR(ball->GetX(), 120, 1.0f);
    EXPECT_NEAR(ball->GetY(), 200, 1.0f);
    PressCell(room, 2, 3);
    // Take empties the record as it returns it, so each later check sees just what was reported
    // since the one before.
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"sound move"}));
    EXPECT_TRUE(maze->IsRolling());
    EXPECT_TRUE(ball->IsActive());
    // The three-cell roll from x = 120 to x = 240 must still be under way after 0.25 seconds and
    // over 0.1 seconds later. The exit is unlocked on arrival, not on the press.
    Run(room, 0.25f);
    EXPECT_TRUE(maze->IsRolling());
    EXPECT_TRUE(recorder.Take().empty());
    Run(room, 0.1f);
    EXPECT_FALSE(maze->IsRolling());
    EXPECT_FALSE(ball->IsActive());
    EXPECT_NEAR(ball->GetX(), 240, 1.0f);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"unlock exit"}));
    EXPECT_TRUE(maze->IsTargetReached());
    // Kept as written: the maze stays playable and reports each arrival.
    PressCell(room, 2, 0);
    // 0.4 seconds is longer than this roll takes, so the ball is at rest before the next press.
    Run(room, 0.4f);
    PressCell(room, 2, 3);
    Run(room, 0.4f);
    const std::vector<std::string> lines = recorder.Take();
    // Two rolls were made, but just the one ending on the exit unlocks it. The lines are counted,
    // not compared whole, because the presses also record their sounds.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "unlock exit"), 1);
}

TEST_F(Puzzles, MazeRefusesBlockedMoves)
{
    TRoom* room = LoadRoom(Maze("start_i=\"0\" start_j=\"1\""));
    TLabyrinthObject* maze = MazeOf(room);
    // The ball's own cell, a wall and a diagonal, in that order. A refused press leaves the ball
    // at (0, 1), so the cases don't disturb each other.
    for (const auto& cell : std::vector<std::pair<int, int>>{{0, 1}, {0, 3}, {1, 0}}) {
        PressCell(room, cell.first, cell.second);
        EXPECT_TRUE(maze->WasRefused());
        EXPECT_EQ(maze->HintText(), "blocked");
        EXPECT_FALSE(maze->IsRolling());
        EXPECT_EQ(maze->CurrentColumn(), 1);
    }
    // An accepted move must also clear the refusal and its hint left over from the loop above.
    PressCell(room, 0, 0);
    EXPECT_FALSE(maze->WasRefused());
    EXPECT_EQ(maze->HintText(), "");
    maze->Lock();
    // The point (185, 105) lies in cell (0, 2). The handler is called directly because its return
    // value is what shows that a locked maze does not take the press.
    EXPECT_FALSE(room->FindObjectById("maze")->OnMouseDown(At(185, 105)));
}

// Short, missing and surplus "map" rows, a start outside the grid, no
// "rect", and a huge grid: no index leaves the grid.
TEST_F(Puzzles, MazeWithDamagedMapStaysInTheGrid)
{
    struct Case
    {
        const char* name;
        std::string xml;
    };
    const std::vector<Case> cases = {
        {"ShortRows", Maze("start_i=\"0\" start_j=\"0\"", "<map row=\"1\"/><map row=\"0 1\"/>")},
        {"NoRows", Maze("start_i=\"0\" start_j=\"0\"", "")},
        {"SurplusValuesAndRows",
         Maze("start_i=\"0\" start_j=\"0\"", "<map row=\"0 0 0 0 1 1 1 1\"/><map row=\"1\"/><map row=\"1\"/>"
                                             "<map row=\"1 1 1 1\"/><map row=\"1 1 1 1\"/>")},
        {"StartOutside", Maze("start_i=\"-5\" start_j=\"99\"")},
        {"HugeGrid", Maze("start_i=\"0\" start_j=\"0\"", "", "rows=\"100000\" cols=\"100000\"")},
        {"NegativeGrid", Maze("start_i=\"0\" start_j=\"0\"", "", "rows=\"-3\" cols=\"4\"")},
        {"NoColumns", Maze("start_i=\"0\" start_j=\"0\"", "<map row=\"0 0 0 1\"/>", "rows=\"3\" cols=\"0\"")},
        {"NoRect", "<object id=\"maze\" type=\"labyrinth_object\" x=\"100\" y=\"100\" rows=\"3\" cols=\"4\"/>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(c.xml);
        TLabyrinthObject* maze = MazeOf(room);
        ASSERT_NE(maze, nullptr);
        // A requested side of 100000 must come out no larger than the limit, which also bounds the
        // memory a damaged file can ask for.
        EXPECT_LE(maze->Rows(), TLabyrinthObject::kMaxSide);
        // The ranges go past the edges of a 3 x 4 grid on each side: rows -1, 3 and 4 and columns
        // -1, 4 and 5 are outside it.
        for (int r = -1; r <= 4; ++r)
            for (int col = -1; col <= 5; ++col) {
                // The answer is dropped on purpose: the damaged maps differ in what is reachable,
                // and the point here is that the query copes with any of these indexes.
                maze->IsReachable(r, col);
                PressCell(room, r, col);
                Run(room, 0.1f);
            }
        // A grid without rows has no valid current row, so the range check would fail for it by
        // definition.
        if (maze->Rows() > 0) {
            EXPECT_GE(maze->CurrentRow(), 0);
            EXPECT_LT(maze->CurrentRow(), maze->Rows());
        }
    }
    // Cells the map does not give are free: the single value 1 makes (0, 0) a wall, while (0, 2)
    // is missing from its row and (2, 3) belongs to a missing row.
    TLabyrinthObject* shortRows = MazeOf(LoadRoom(Maze("start_i=\"0\" start_j=\"1\"", "<map row=\"1\"/>")));
    EXPECT_TRUE(shortRows->IsWall(0, 0));
    EXPECT_FALSE(shortRows->IsWall(0, 2));
    EXPECT_FALSE(shortRows->IsWall(2, 3));
}

// The ball's cell and its roll are saved: a restored maze goes on where it was.
TEST_F(Puzzles, MazeSavesTheBallCell)
{
    const std::string xml = Maze("start_i=\"2\" start_j=\"0\"");
    TRoom* room = LoadRoom(xml);
    PressCell(room, 2, 2);
    Run(room, 0.1f);
    TBufferBin rolling;
    room->SaveState(rolling);
    TRoom* again = LoadRoom(xml);
    again->LoadState(rolling);
    TBufferBin second;
    again->SaveState(second);
    // Saving, loading and saving again must give the same bytes. A field that is dropped or
    // altered by the load shows up here even when no getter exposes it.
    EXPECT_EQ(rolling.Data(), second.Data());
    TLabyrinthObject* restored = MazeOf(again);
    // The current cell is already the target while the ball is still on its way, so the column
    // reads 2 during the roll.
    EXPECT_EQ(restored->CurrentColumn(), 2);
    EXPECT_TRUE(restored->IsRolling());
    Run(again, 0.3f);
    EXPECT_NEAR(restored->Ball()->GetX(), 200, 1.0f);

    // The second save is taken at rest, so the restore is also tried without a roll to resume: the
    // ball must stand at 100 + 2 * 40 + 20 = 200 straight after loading.
    TBufferBin resting;
    again->SaveState(resting);
    TRoom* third = LoadRoom(xml);
    third->LoadState(resting);
    EXPECT_EQ(MazeOf(third)->CurrentRow(), 2);
    EXPECT_EQ(MazeOf(third)->CurrentColumn(), 2);
    EXPECT_NEAR(MazeOf(third)->Ball()->GetX(), 200, 1.0f);
}

// A ball saved rolling onto the exit: the restore itself reports nothing and
// shows the ball where it was; the roll then ends on the exit and the maze
// reports itself solved once, as the saved room would have.
TEST_F(Puzzles, MazeSavedRollingOntoTheExitReportsOnceAfterRestore)
{
    const std::string xml = Maze("start_i=\"2\" start_j=\"0\"");
    TRoom* room = LoadRoom(xml);
    PressCell(room, 2, 3);
    Run(room, 0.1f);
    ASSERT_TRUE(MazeOf(room)->IsRolling());
    TBufferBin rolling;
    room->SaveState(rolling);
    recorder.Take();

    TRoom* again = LoadRoom(xml);
    // Drops whatever loading the room recorded, so that the next check covers the restore alone.
    recorder.Take();
    again->LoadState(rolling);
    EXPECT_TRUE(recorder.Take().empty());
    TObject* ball = MazeOf(again)->Ball();
    // The restored ball is compared with the one in the first room, which has not been updated
    // since the save and so still shows the place in mid-roll.
    EXPECT_NEAR(ball->GetX(), MazeOf(room)->Ball()->GetX(), 1.0f);
    EXPECT_NEAR(ball->GetY(), MazeOf(room)->Ball()->GetY(), 1.0f);
    Run(again, 0.5f);
    EXPECT_FALSE(MazeOf(again)->IsRolling());
    EXPECT_NEAR(ball->GetX(), 240, 1.0f);
    EXPECT_NEAR(ball->GetY(), 200, 1.0f);
    const std::vector<std::string> lines = recorder.Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "unlock exit"), 1);
    EXPECT_TRUE(MazeOf(again)->IsTargetReached());
}

// ---- Fifteen puzzle ---------------------------------------------------------------------

std::vector<TTagObject::TileRecord> Records(int from, int to)
{
    std::vector<TTagObject::TileRecord> records;
    // Both ends are included: 0 to 15 gives sixteen records, and 14 to 29 gives sixteen without a
    // 13.
    for (int v = from; v <= to; ++v)
        records.push_back({v == 0 ? std::string() : "tile" + std::to_string(v) + ".png", v});
    return records;
}

TEST_F(Puzzles, DealIsAlwaysSolvable)
{
    struct Case
    {
        const char* name;
        std::vector<TTagObject::TileRecord> records;
    };
    std::vector<TTagObject::TileRecord> shuffledPlain = Records(0, 15);
    const std::vector<Case> cases = {
        {"SixteenRecords", Records(0, 15)},
        // Surplus records take part in the shuffle; the dealt board is what counts.
        {"TwentyRecords", Records(0, 19)},
        {"NoGapRecord", Records(1, 16)},
        {"NoThirteen", Records(14, 29)},
        {"FewRecords", Records(1, 5)},
        {"NoRecords", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (unsigned seed = 1; seed <= 200; ++seed) {
            // Setting the seed before each deal, and naming it in the failure below, lets a single
            // bad deal be repeated on its own.
            std::srand(seed);
            TTagObject tag;
            tag.Deal(c.records);
            // With the gap in the last cell, a 4 x 4 board can be solved exactly when its number
            // of inversions is even. Swapping just tiles 14 and 15 of the solved board gives one
            // inversion, and no slides can undo that.
            ASSERT_EQ(tag.Inversions() % 2, 0) << "seed " << seed;
            // The gap is in the last cell even when the records hold no 0, as in NoGapRecord. The
            // parity rule above depends on this place.
            ASSERT_EQ(tag.CellAt(15).value, 0);
            ASSERT_EQ(tag.CellAt(15).tile, nullptr);
            ASSERT_EQ(tag.CellAt(15).home, 0);
            if (std::string(c.name) == "SixteenRecords" || std::string(c.name) == "TwentyRecords" ||
                std::string(c.name) == "NoGapRecord") {
                // Where the records include 13, that tile is dealt into cell 3, the top right
                // corner, and kept hidden. This holds for twenty records too, although four of
                // them find no cell.
                ASSERT_EQ(tag.CellAt(3).value, 13);
                ASSERT_NE(tag.CellAt(3).tile, nullptr);
                ASSERT_FALSE(tag.CellAt(3).tile->visible);
            }
        }
    }
}

// The board, one slide away from solved: tiles 1..14 home, the gap in cell
// 14, tile 15 in cell 15.
TBufferBin NearlySolvedState(TTagObject& tag)
{
    TBufferBin buffer;
    // The qualified call writes the base class part alone. The rest is written by hand and must
    // keep the order and types that the tag's LoadState reads.
    tag.TObject::SaveState(buffer);
    SaveInt32(buffer, 0);
    SaveBool(buffer, true);
    for (int i = 0; i < 16; ++i) {
        TBufferBin cell;
        // Cell i is solved when it holds i + 1, so cell 0 holds 1 and cell 13 holds 14. Cell 14
        // gets the gap and cell 15 gets 15, which belongs one cell to the left.
        const int value = i == 14 ? 0 : i == 15 ? 15 : i + 1;
        SaveInt32(cell, value);
        // The gap is stored as its value alone, with no file name or position after it.
        if (value != 0) {
            cell.WriteString("tile" + std::to_string(value) + ".png");
            SaveInt32(cell, 10 + (i % 4) * 50);
            SaveInt32(cell, 10 + (i / 4) * 50);
        }
        buffer.WriteBuffer(cell);
    }
    // Sixteen flags follow the cells as a block of their own, false just for the gap in cell 14.
    for (int i = 0; i < 16; ++i)
        SaveBool(buffer, i != 14);
    return buffer;
}

std::string TagRoom()
{
    std::string xml = "<object id=\"tag\" type=\"tag_object\" x=\"0\" y=\"0\" w=\"200\" h=\"200\" uae=\"prize\">\n";
    // Cells are 50 pixels apart and numbered row by row: cell 14 is column 2, row 3, at (110,
    // 160). NearlySolvedState writes the same positions, so the two must be changed together.
    for (int i = 0; i < 16; ++i)
        xml += "<pos x=\"" + std::to_string(10 + (i % 4) * 50) + "\" y=\"" + std::to_string(10 + (i / 4) * 50) + "\"/>";
    for (int v = 0; v < 16; ++v)
        xml += "<image val=\"" + std::to_string(v) + "\" filename=\"" +
               (v == 0 ? std::string() : "tile" + std::to_string(v) + ".png") + "\"/>";
    return xml + "\n</object>\n";
}

TEST_F(Puzzles, SolvedBoardReportsAfterEverySlide)
{
    TRoom* room = LoadRoom(TagRoom());
    auto* tag = dynamic_cast<TTagObject*>(room->FindObjectById("tag"));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetKind(), 38);
    TBufferBin buffer = NearlySolvedState(*tag);
    tag->LoadState(buffer);
    EXPECT_FALSE(tag->IsSolved());
    // Cells 15 and 13 lie on either side of the gap in cell 14. Cell 0 does not touch it, and -1
    // says so.
    EXPECT_EQ(tag->FreeNeighbour(15), 14);
    EXPECT_EQ(tag->FreeNeighbour(13), 14);
    EXPECT_EQ(tag->FreeNeighbour(0), -1);
    tag->Slide(15, 14);
    // The board counts as solved as soon as the values have changed places, but the win is
    // reported when the tile comes to rest, as the empty record below shows.
    EXPECT_TRUE(tag->IsSolved());
    // A tile still sliding does not slide again.
    tag->Slide(14, 15);
    EXPECT_EQ(tag->CellAt(14).value, 15);
    EXPECT_TRUE(recorder.Take().empty());
    Run(room, 0.1f);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"sound onwin", "unlock prize"}));
    // Tile 15 has moved from x = 160 to the place of cell 14, 10 + 2 * 50 = 110.
    EXPECT_NEAR(tag->CellAt(14).tile->x, 110.0f, 0.5f);
    // Out and back again: the solved board reports once more.
    tag->Slide(14, 15);
    Run(room, 0.1f);
    EXPECT_TRUE(recorder.Take().empty());
    tag->Slide(15, 14);
    Run(room, 0.1f);
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"sound onwin", "unlock prize"}));
}

TEST_F(Puzzles, TagSavedMidSlideRestoresTheSameBytes)
{
    const std::string xml = TagRoom();
    TRoom* room = LoadRoom(xml);
    auto* tag = dynamic_cast<TTagObject*>(room->FindObjectById("tag"));
    TBufferBin buffer = NearlySolvedState(*tag);
    tag->LoadState(buffer);
    tag->Start(0, 0, 0);
    tag->Slide(15, 14);
    // A single frame leaves the tile between its two cells, so the save catches the slide in
    // progress.
    room->Update(kPuzzleStep);
    TBufferBin first;
    room->SaveState(first);
    TRoom* again = LoadRoom(xml);
    again->LoadState(first);
    TBufferBin second;
    again->SaveState(second);
    EXPECT_EQ(first.Data(), second.Data());
    auto* restored = dynamic_cast<TTagObject*>(again->FindObjectById("tag"));
    EXPECT_TRUE(restored->IsSolved());
    EXPECT_EQ(restored->StepCounter(), 1);
    EXPECT_TRUE(restored->IsUnlocked());
    // The sliding tile is restored on its way, where it was; both boards
    // bring it to rest in its new cell and report the solved board then.
    EXPECT_TRUE(restored->CellAt(14).slide.running);
    // The tile has 50 pixels to travel, so this narrow tolerance rules out a restore that puts it
    // at either end of the slide.
    EXPECT_NEAR(restored->CellAt(14).tile->x, tag->CellAt(14).tile->x, 0.002f);
    recorder.Take();
    // Both rooms report to the same recorder, so one is run and its lines taken before the other
    // moves.
    Run(room, 0.1f);
    const std::vector<std::string> unsaved = recorder.Take();
    EXPECT_EQ(unsaved, (std::vector<std::string>{"sound onwin", "unlock prize"}));
    Run(again, 0.1f);
    EXPECT_EQ(recorder.Take(), unsaved);
    EXPECT_NEAR(restored->CellAt(14).tile->x, 110.0f, 0.5f);
}

// The cells whose tiles show, by index.
std::vector<int> ShownTiles(const TTagObject& tag)
{
    std::vector<int> shown;
    // The gap has no tile, so the pointer is tested before its visibility.
    for (int i = 0; i < 16; ++i)
        if (tag.CellAt(i).tile && tag.CellAt(i).tile->visible)
            shown.push_back(i);
    return shown;
}

TEST_F(Puzzles, TagRestoresWhichTilesShow)
{
    const std::string xml = TagRoom();
    struct Case
    {
        const char* name;
        bool unlock;
        bool start;
        bool showAfterLoad;
        std::vector<int> shown;
    };
    const Case cases[] = {
        // The tile kept back in cell 3 shows once the board was unlocked,
        // whether the state comes into a shown room or before the showing.
        {"UnlockedLoadedIntoAShownRoom", true, false, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}},
        {"UnlockedLoadedThenShown", true, false, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}},
        // A start hides the tile of cell 12, which stays hidden in cell 13.
        {"StartedAndSlid", false, true, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15}},
        {"StartedSlidThenShown", false, true, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoom* room = LoadRoom(xml);
        auto* tag = dynamic_cast<TTagObject*>(room->FindObjectById("tag"));
        TBufferBin solved = NearlySolvedState(*tag);
        tag->LoadState(solved);
        if (c.unlock)
            tag->Unlock();
        if (c.start) {
            tag->Start(0, 0, 0);
            // Tile 14 moves right and the gap goes to cell 13; the next slide brings hidden tile
            // 13 there and leaves the gap in cell 12. Cells 12 and 13 are therefore both missing
            // from the expected list.
            tag->Slide(13, 14);
            // The slide must be over before the next one, because a tile still moving does not
            // slide again.
            Run(room, 0.2f);
            tag->Slide(12, 13);
            Run(room, 0.2f);
        }
        // Checks the source board first, so a failure after the load points to the save or the
        // restore.
        ASSERT_EQ(ShownTiles(*tag), c.shown);
        TBufferBin state;
        room->SaveState(state);

        // A fresh deal hides the tile it put in cell 3.
        TRoom* again = LoadRoom(xml);
        // Hiding before the load and showing after it checks that the showing does not undo the
        // restored visibility.
        if (c.showAfterLoad)
            again->Hide();
        again->LoadState(state);
        if (c.showAfterLoad)
            again->Show();
        EXPECT_EQ(ShownTiles(*dynamic_cast<TTagObject*>(again->FindObjectById("tag"))), c.shown);
    }
}

TEST_F(Puzzles, TagWithDamagedElementStaysOnTheBoard)
{
    // No positions or images at all, one of each, then values outside 0 to 15 with one file name
    // missing.
    const std::vector<std::string> cases = {
        "<object id=\"tag\" type=\"tag_object\"/>",
        "<object id=\"tag\" type=\"tag_object\"><pos x=\"1\" y=\"1\"/><image val=\"7\" filename=\"a.png\"/></object>",
        "<object id=\"tag\" type=\"tag_object\"><image val=\"99\" filename=\"a.png\"/><image val=\"-4\"/></object>",
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        TRoom* room = LoadRoom(xml + "\n");
        auto* tag = dynamic_cast<TTagObject*>(room->FindObjectById("tag"));
        ASSERT_NE(tag, nullptr);
        // For cells away from the gap the neighbour is -1, so this also asks for slides to a cell
        // that does not exist.
        for (int i = 0; i < 16; ++i)
            tag->Slide(i, tag->FreeNeighbour(i));
        tag->Slide(-1, 99);
        Run(room, 0.2f);
        Click(room, 1, 1);
        TBufferBin state;
        room->SaveState(state);
        // Nothing is compared after this load: it is enough that a state saved from a damaged
        // board can be read back by another one.
        TRoom* again = LoadRoom(xml + "\n");
        again->LoadState(state);
    }
}

} // namespace
