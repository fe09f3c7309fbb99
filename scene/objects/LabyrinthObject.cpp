/*
 * Runs a grid maze in which a ball rolls in straight lines between cells. Loading fills two
 * row-major arrays, cells and walls, both indexed by row * mColumns + column. A press on a
 * reachable cell moves the logical position at once and starts mRoll, while Update moves the
 * ball's picture after it and compares the cell with the exit once the roll ends. The ball object
 * is looked up in LoadResources; until then placing it does nothing, and OnShow or Update puts it
 * right later.
 */
#include "scene/objects/LabyrinthObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"
#include "scene/SceneCoordinate.h"
#include "scene/objects/Placement.h"
#include "sound/SoundManager.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Seconds the ball takes to roll one cell.
constexpr float kRollPerCell = 0.1f;

// The lower bound wins if the bounds cross. With 0 and 64, 70 becomes 64 and -3 becomes 0.
int Clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// The walls of one row: at most columns values separated by blanks; a
// value of 1 is a wall, any other value (or a missing one) a free cell.
void ReadRow(const std::string& text, unsigned char* walls, int columns)
{
    const char* p = text.c_str();
    for (int c = 0; c < columns; ++c) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no number, so a short or malformed row stops here
        // and its remaining cells keep the 0 they were filled with.
        if (end == p)
            break;
        walls[c] = value == 1 ? 1 : 0;
        p = end;
    }
}

} // namespace

void TLabyrinthObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (!element)
        return;
    // The limit bounds the arrays at 64 * 64 = 4096 entries and keeps row * mColumns + column well
    // within int.
    mRows = Clamp(XmlGetInt(element, "rows", mRows), 0, kMaxSide);
    mColumns = Clamp(XmlGetInt(element, "cols", mColumns), 0, kMaxSide);
    mBallId = XmlGetString(element, "ballobj", mBallId);
    int cellWidth = 0, cellHeight = 0;
    const TiXmlElement* rect = element->FirstChildElement("rect");
    // The map description is looked for only after the rect among its siblings. Without a rect
    // there are no walls, and the cells have zero size, so no press can hit them.
    const TiXmlElement* desc = rect ? rect->NextSiblingElement("map_desc") : nullptr;
    if (rect) {
        // Within the scene's range, a row or column of cells adds up within
        // int.
        cellWidth = ScenePixel(XmlGetInt(rect, "width", 0));
        cellHeight = ScenePixel(XmlGetInt(rect, "height", 0));
    }
    const size_t count = static_cast<size_t>(mRows) * static_cast<size_t>(mColumns);
    mWalls.assign(count, 0);
    mCells.assign(count, Cell());
    // Cells are fixed here in whole pixels from the object's position, so moving the object later
    // does not move them. With left 100 and width 50, column 3 starts at 250.
    const int left = static_cast<int>(GetX());
    const int top = static_cast<int>(GetY());
    for (int r = 0; r < mRows; ++r)
        for (int c = 0; c < mColumns; ++c)
            mCells[static_cast<size_t>(r * mColumns + c)] = Cell{left + c * cellWidth, top + r * cellHeight,
                                                                 cellWidth, cellHeight};
    // An empty grid must stop here: the clamps below would get an upper bound of -1 and the wall
    // array would have no element to point at.
    if (!desc || count == 0)
        return;
    mRow = XmlGetInt(desc, "start_i", 0);
    mColumn = XmlGetInt(desc, "start_j", 0);
    // The exit is only compared with the ball's cell, never used as an index, so it is kept as
    // read.
    mExitRow = XmlGetInt(desc, "end_i", 0);
    mExitColumn = XmlGetInt(desc, "end_j", 0);
    // A ball outside the grid starts in the nearest cell of it.
    if (count > 0) {
        mRow = Clamp(mRow, 0, mRows - 1);
        mColumn = Clamp(mColumn, 0, mColumns - 1);
    }
    // Surplus map elements are ignored, and rows without one stay free of walls.
    int row = 0;
    for (const TiXmlElement* map = desc->FirstChildElement("map"); map && row < mRows;
         map = map->NextSiblingElement("map"), ++row)
        ReadRow(XmlGetString(map, "row"), &mWalls[static_cast<size_t>(row * mColumns)], mColumns);
}

bool TLabyrinthObject::IsInside(int row, int column) const
{
    return row >= 0 && column >= 0 && row < mRows && column < mColumns;
}

bool TLabyrinthObject::IsWall(int row, int column) const
{
    return IsInside(row, column) && mWalls[static_cast<size_t>(row * mColumns + column)] == 1;
}

const TLabyrinthObject::Cell& TLabyrinthObject::CellAt(int row, int column) const
{
    // A shared zero-sized cell lets the method return a reference for positions outside the grid
    // too.
    static const Cell kNone;
    return IsInside(row, column) ? mCells[static_cast<size_t>(row * mColumns + column)] : kNone;
}

// Walks from the asked cell towards the ball, testing the asked cell but not the ball's own. With
// the ball in column 5 and column 2 asked for, it tests 2, 3 and 4. The ball's own cell and cells
// off its row and column are not reachable.
bool TLabyrinthObject::IsReachable(int row, int column) const
{
    if (!IsInside(row, column) || !IsInside(mRow, mColumn))
        return false;
    if (row == mRow) {
        if (column == mColumn)
            return false;
        const int step = column < mColumn ? 1 : -1;
        for (int c = column; c != mColumn; c += step)
            if (IsWall(row, c))
                return false;
        return true;
    }
    if (column == mColumn) {
        const int step = row < mRow ? 1 : -1;
        for (int r = row; r != mRow; r += step)
            if (IsWall(r, column))
                return false;
        return true;
    }
    return false;
}

bool TLabyrinthObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    if (mouse.press == 1) {
        for (int r = 0; r < mRows; ++r) {
            for (int c = 0; c < mColumns; ++c) {
                const Cell& cell = CellAt(r, c);
                // The right and bottom edges are excluded, so neighbouring cells share no pixel: x
                // 100 with width 50 covers 100 to 149.
                if (mouse.x < cell.x || mouse.y < cell.y || mouse.x >= cell.x + cell.width ||
                    mouse.y >= cell.y + cell.height)
                    continue;
                if (IsReachable(r, c)) {
                    // The starting cell must be taken before mRow and mColumn change below.
                    const Cell& from = CellAt(mRow, mColumn);
                    // A reachable cell differs in only one direction, so the larger difference is
                    // the distance. Three cells take 0.3 seconds.
                    const int cells = std::max(std::abs(r - mRow), std::abs(c - mColumn));
                    mRoll.Start(static_cast<float>(from.x + from.width / 2), static_cast<float>(from.y + from.height / 2),
                                static_cast<float>(cell.x + cell.width / 2), static_cast<float>(cell.y + cell.height / 2),
                                static_cast<float>(cells) * kRollPerCell, 0.0f, 0, false);
                    // The logical cell changes before the picture arrives; Update's exit test and
                    // a save made during the roll both rely on that.
                    mRow = r;
                    mColumn = c;
                    if (mBall)
                        mBall->Activate();
                    if (TGameSpace* space = TopSpace())
                        space->PlaySound("move");
                    mRefused = false;
                } else {
                    TSoundManager::Instance()->PlaySound("need_tool");
                    // Stays set until a roll is accepted, which keeps HintText returning the first
                    // hint. A press outside the cells leaves it alone.
                    mRefused = true;
                }
                return TObject::OnMouseDown(mouse);
            }
        }
    }
    return TObject::OnMouseDown(mouse);
}

void TLabyrinthObject::PlaceBall(float px, float py)
{
    if (mBall)
        PlaceAnchor(*mBall, px, py);
}

bool TLabyrinthObject::Update(float dt)
{
    TObject::Update(dt);
    if (mRoll.running) {
        mRoll.Update(dt);
        PlaceBall(static_cast<float>(static_cast<int>(mRoll.currentX)),
                  static_cast<float>(static_cast<int>(mRoll.currentY)));
        // Reached only in the update that ends the roll, so each arrival reports once, and a ball
        // that merely starts on the exit reports nothing.
        if (!mRoll.running) {
            if (mBall)
                mBall->Deactivate();
            if (mRow == mExitRow && mColumn == mExitColumn) {
                mTargetReached = true;
                ReportEventReactions(0);
            }
        }
    }
    return false;
}

void TLabyrinthObject::OnShow()
{
    TObject::OnShow();
    // A rolling ball is left to Update, which would otherwise be overruled by a jump to the target
    // cell.
    if (IsInside(mRow, mColumn) && !mRoll.running) {
        const Cell& cell = CellAt(mRow, mColumn);
        PlaceBall(static_cast<float>(cell.x + cell.width / 2), static_cast<float>(cell.y + cell.height / 2));
    }
}

void TLabyrinthObject::LoadResources()
{
    TObject::LoadResources();
    if (!mBall && !mBallId.empty())
        mBall = FindChild(mBallId);
}

void TLabyrinthObject::UnloadResources()
{
    TObject::UnloadResources();
}

std::string TLabyrinthObject::HintText() const
{
    return mRefused && !mHints.empty() ? mHints.front() : std::string();
}

// The ball's cell and its roll: a restored maze keeps the way walked, and a
// ball saved rolling onto the exit still reports the maze solved.
void TLabyrinthObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    // Row, column and roll must be written in the order LoadState reads them.
    SaveInt32(buffer, mRow);
    SaveInt32(buffer, mColumn);
    mRoll.Save(buffer);
}

void TLabyrinthObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    const int row = LoadInt32(buffer);
    const int column = LoadInt32(buffer);
    // The roll is read into a local before the cell is checked, so a rejected cell still consumes
    // the whole record and changes nothing in the maze.
    MoveTween roll;
    roll.Load(buffer);
    // A cell outside the grid (a damaged save) leaves the ball where it is.
    if (!IsInside(row, column))
        return;
    mRow = row;
    mColumn = column;
    mRoll = roll;
    if (mRoll.running) {
        PlaceBall(static_cast<float>(static_cast<int>(mRoll.currentX)),
                  static_cast<float>(static_cast<int>(mRoll.currentY)));
    } else {
        const Cell& cell = CellAt(mRow, mColumn);
        PlaceBall(static_cast<float>(cell.x + cell.width / 2), static_cast<float>(cell.y + cell.height / 2));
    }
}
