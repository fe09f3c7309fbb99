/*
 * Deals, moves, draws and saves a sliding-tile board. Deal fills the cells from the XML records,
 * and a press goes through FreeNeighbour to Slide, which hands tile and value to the target cell
 * at once while the picture catches up in Update. When a slide ends, OnTileArrived compares the
 * values with the homes and reports a solved board. Cell places and homes are not saved, so
 * LoadFromXml must have run before LoadState.
 */
#include "scene/objects/TagObject.h"

#include "engine/files/BufferBin.h"
#include "engine/files/SaveStream.h"
#include "engine/draw/StaticImage.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"
#include "scene/SceneCoordinate.h"
#include "sound/SoundManager.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Seconds a tile takes to slide into the neighbouring cell.
constexpr float kSlideTime = 0.08f;
// Shuffles tried before the parity is mended by one swap.
constexpr int kMaxShuffles = 64;
constexpr int kLastCell = TTagObject::kCells - 1;

// The runtime's shuffle, driven by rand.
void Shuffle(std::vector<TTagObject::TileRecord>& records)
{
    // Record i changes places with one of the records 0 to i; the + 1 lets it also stay where it
    // is.
    for (size_t i = 1; i < records.size(); ++i)
        std::swap(records[i], records[static_cast<size_t>(std::rand()) % (i + 1)]);
}

int FirstWithValue(const std::vector<TTagObject::TileRecord>& records, int value)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].value == value)
            return static_cast<int>(i);
    return -1;
}

// Counts the pairs in which a later tile has a smaller value than an earlier one, looking at the
// first count records. Gaps are skipped: 2, 1, 0, 3 gives 1.
int CountInversions(const std::vector<TTagObject::TileRecord>& records, size_t count)
{
    int inversions = 0;
    for (size_t j = 0; j < count; ++j)
        for (size_t k = j + 1; k < count; ++k)
            if (records[k].value != 0 && records[k].value < records[j].value)
                ++inversions;
    return inversions;
}

// Tile 13 to the hidden cell, the gap to the last cell.
void FixPlaces(std::vector<TTagObject::TileRecord>& records)
{
    // Tile 13 goes first. The gap found afterwards can't be in its cell, so the second swap leaves
    // it in place. Both searches cover the whole list, so either record can be brought in from
    // beyond the sixteen that are dealt.
    const int thirteen = FirstWithValue(records, 13);
    if (thirteen >= 0)
        std::swap(records[static_cast<size_t>(thirteen)], records[TTagObject::kHiddenCell]);
    const int gap = FirstWithValue(records, 0);
    if (gap >= 0)
        std::swap(records[static_cast<size_t>(gap)], records[kLastCell]);
    else
        records[kLastCell] = TTagObject::TileRecord();
}

} // namespace

TTagObject::TTagObject()
{
    for (int i = 0; i < kCells; ++i) {
        mCells[static_cast<size_t>(i)].home = i == kLastCell ? 0 : i + 1;
        mCells[static_cast<size_t>(i)].owner = this;
    }
}

// Defaulted here because the header only declares StaticImage, which the cells' tile pointers must
// be able to delete.
TTagObject::~TTagObject() = default;

void TTagObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (!element)
        return;
    mMoveSound = XmlGetString(element, "move_sound", mMoveSound);
    int index = 0;
    // Places are given to the cells in document order; cells beyond the last "pos" keep the place
    // they had.
    for (const TiXmlElement* pos = element->FirstChildElement("pos"); pos && index < kCells;
         pos = pos->NextSiblingElement("pos"), ++index) {
        mCells[static_cast<size_t>(index)].x = ScenePixel(XmlGetInt(pos, "x", 0));
        mCells[static_cast<size_t>(index)].y = ScenePixel(XmlGetInt(pos, "y", 0));
    }
    std::vector<TileRecord> records;
    for (const TiXmlElement* image = element->FirstChildElement("image");
         image && static_cast<int>(records.size()) < kMaxRecords; image = image->NextSiblingElement("image"))
        records.push_back(TileRecord{XmlGetString(image, "filename"), XmlGetInt(image, "val", 0)});
    // Deal comes last because it sets each new tile at its cell's x and y, which must be known by
    // then.
    Deal(std::move(records));
}

// With fifteen different tiles and the gap in the last cell, a deal can be solved exactly when its
// number of inversions is even. So the shuffle is repeated until the count is even, and one swap
// mends it if that never happens. Of a list longer than the board, only the first sixteen records
// after the shuffle are used.
void TTagObject::Deal(std::vector<TileRecord> records)
{
    // A short list is filled up with gaps.
    while (records.size() < static_cast<size_t>(kCells))
        records.push_back(TileRecord());
    bool even = false;
    for (int attempt = 0; attempt < kMaxShuffles && !even; ++attempt) {
        Shuffle(records);
        FixPlaces(records);
        // Counted after FixPlaces, whose swaps can change the parity themselves.
        even = CountInversions(records, kCells) % 2 == 0;
    }
    if (!even) {
        // Swapping two different tiles of the free cells flips the parity.
        for (int a = 0; a < kLastCell && !even; ++a) {
            for (int b = a + 1; b < kLastCell && !even; ++b) {
                // The hidden cell is left out so that tile 13 stays there, and the loops stop
                // short of the last cell so that the gap does too.
                if (a == kHiddenCell || b == kHiddenCell || records[static_cast<size_t>(a)].value == 0 ||
                    records[static_cast<size_t>(b)].value == 0 ||
                    records[static_cast<size_t>(a)].value == records[static_cast<size_t>(b)].value)
                    continue;
                std::swap(records[static_cast<size_t>(a)], records[static_cast<size_t>(b)]);
                // The count is taken anew because repeated values can leave the parity as it was:
                // 2, 2, 1 has 2 inversions and 1, 2, 2 has none. Such a swap is undone and the
                // next pair tried.
                even = CountInversions(records, kCells) % 2 == 0;
                if (!even)
                    std::swap(records[static_cast<size_t>(a)], records[static_cast<size_t>(b)]);
            }
        }
    }
    for (int k = 0; k < kCells; ++k) {
        Cell& cell = mCells[static_cast<size_t>(k)];
        const TileRecord& record = records[static_cast<size_t>(k)];
        // Homes are numbered from 1, so tile 1 belongs in cell 0 and tile 15 in cell 14. The last
        // cell's home is set to 0 below, to match the gap.
        cell.home = k + 1;
        cell.value = record.value;
        cell.tile.reset();
        if (!record.filename.empty())
            SetTile(cell, record.filename, cell.x, cell.y);
    }
    // The tile is hidden but still there, so FreeNeighbour doesn't take its cell for free.
    if (mCells[kHiddenCell].tile)
        mCells[kHiddenCell].tile->SetVisible(false);
    mCells[kLastCell].home = 0;
}

// Notes only the picture's name and place. The picture itself is set by LoadResources, or by
// LoadState when the name has changed.
void TTagObject::SetTile(Cell& cell, const std::string& filename, int px, int py)
{
    if (!cell.tile)
        cell.tile = std::make_unique<StaticImage>();
    cell.tile->imageName = filename;
    cell.tile->SetPosition(static_cast<float>(ScenePixel(px)), static_cast<float>(ScenePixel(py)), false);
}

int TTagObject::Inversions() const
{
    int inversions = 0;
    for (int j = 0; j < kCells; ++j)
        for (int k = j + 1; k < kCells; ++k)
            if (mCells[static_cast<size_t>(k)].value != 0 &&
                mCells[static_cast<size_t>(k)].value < mCells[static_cast<size_t>(j)].value)
                ++inversions;
    return inversions;
}

// Slide moves the value as soon as it starts, so this can be true while the last tile is still on
// its way. The win is therefore checked when a tile arrives.
bool TTagObject::IsSolved() const
{
    for (const Cell& cell : mCells)
        if (cell.value != cell.home)
            return false;
    return true;
}

int TTagObject::FreeNeighbour(int index) const
{
    const int row = index / kSide;
    const int column = index % kSide;
    const int candidates[4][2] = {{row - 1, column}, {row + 1, column}, {row, column - 1}, {row, column + 1}};
    for (const auto& rc : candidates) {
        // Testing row and column keeps a move from wrapping round an edge: cells 3 and 4 follow
        // each other by index, but the right of cell 3 would be column 4, which is refused. Cell 5
        // has the neighbours 1, 9, 4 and 6.
        if (rc[0] < 0 || rc[1] < 0 || rc[0] >= kSide || rc[1] >= kSide)
            continue;
        const int neighbour = rc[0] * kSide + rc[1];
        // A cell is free when it has no tile object; a hidden tile still fills it.
        if (!mCells[static_cast<size_t>(neighbour)].tile)
            return neighbour;
    }
    return -1;
}

void TTagObject::Slide(int from, int to)
{
    if (from < 0 || to < 0 || from >= kCells || to >= kCells)
        return;
    Cell& a = mCells[static_cast<size_t>(from)];
    Cell& b = mCells[static_cast<size_t>(to)];
    // A tile can't be moved on until its own slide ends. The cell it left is free at once, though,
    // so another tile may start into it meanwhile.
    if (b.value != 0 || a.slide.running || b.slide.running)
        return;
    // Tile and value change cells before the motion begins. The slide belongs to the target cell,
    // since Update moves each tile by the slide of the cell that holds it.
    b.tile = std::move(a.tile);
    b.value = a.value;
    a.value = 0;
    b.slide.Start(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x), static_cast<float>(b.y),
                  kSlideTime, 0.0f, 0, false);
}

bool TTagObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (mLocked)
        return false;
    if (mouse.press == 1) {
        for (int i = 0; i < kCells; ++i) {
            Cell& cell = mCells[static_cast<size_t>(i)];
            if (!cell.tile || !cell.tile->HitTest(mouse.x, mouse.y))
                continue;
            const int to = FreeNeighbour(i);
            if (to >= 0) {
                if (!mMoveSound.empty())
                    TSoundManager::Instance()->PlaySound(mMoveSound);
                Slide(i, to);
                // One press moves one tile. The picture hasn't left the mouse yet, so going on
                // with the loop could hit the same tile again in a later cell.
                return TObject::OnMouseDown(mouse);
            }
            // A tile with no free neighbour only makes a sound, and the search goes on through the
            // other cells.
            if (TGameSpace* top = TopSpace())
                top->PlaySound("wrong");
        }
    }
    return TObject::OnMouseDown(mouse);
}

bool TTagObject::Update(float dt)
{
    TObject::Update(dt);
    for (Cell& cell : mCells) {
        if (!cell.slide.running)
            continue;
        cell.slide.Update(dt);
        if (cell.tile)
            cell.tile->SetPosition(cell.slide.currentX, cell.slide.currentY, false);
        // Cells at rest were skipped above, so this is reached once per slide, after the tile has
        // been put at its end point.
        if (!cell.slide.running && cell.owner)
            cell.owner->OnTileArrived();
    }
    return false;
}

void TTagObject::OnTileArrived()
{
    if (!IsSolved())
        return;
    if (TGameSpace* top = TopSpace())
        top->PlaySound("onwin");
    ReportEventReactions(0);
}

void TTagObject::Draw(float parentAlpha)
{
    TObject::Draw(parentAlpha);
    // Tiles are drawn after the base object and with a fixed 1.0, so parentAlpha doesn't dim them.
    for (const Cell& cell : mCells)
        if (cell.tile && cell.tile->visible)
            cell.tile->Draw(1.0f);
}

void TTagObject::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    // The choice goes by cell: whichever tile stands in cell 12 at this moment is hidden. The step
    // count then moves HintText on to the next hint.
    if (mCells[kStartHiddenCell].tile)
        mCells[kStartHiddenCell].tile->SetVisible(false);
    ++mStep;
}

// A locked board ignores presses, so the tile that Deal hid is normally still in its cell when it
// is shown here.
void TTagObject::Unlock()
{
    ++mStep;
    mLocked = false;
    mUnlocked = true;
    if (mCells[kHiddenCell].tile)
        mCells[kHiddenCell].tile->SetVisible(true);
}

void TTagObject::OnShow()
{
    TObject::OnShow();
    if (mUnlocked && mCells[kHiddenCell].tile)
        mCells[kHiddenCell].tile->SetVisible(true);
}

void TTagObject::LoadResources()
{
    TObject::LoadResources();
    // Until now the dealt tiles have only a picture name; drawing and hit tests need the picture
    // set here.
    for (Cell& cell : mCells)
        if (cell.tile)
            cell.tile->SetHitTestedImage(cell.tile->imageName);
}

void TTagObject::UnloadResources()
{
    TObject::UnloadResources();
    for (Cell& cell : mCells)
        if (cell.tile)
            cell.tile->SetHitTestedImage(cell.tile->imageName);
}

std::string TTagObject::HintText() const
{
    // The step count can run past the hints: with three of them, step 3 gives an empty text.
    if (!mLocked || mStep < 0 || mStep >= static_cast<int>(mHintsLocked.size()))
        return std::string();
    return mHintsLocked[static_cast<size_t>(mStep)];
}

void TTagObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, mStep);
    SaveBool(buffer, mUnlocked);
    for (const Cell& cell : mCells) {
        // Each cell has a block of its own, so LoadState can tell a lone gap value from a tile by
        // whether anything follows it.
        TBufferBin nested;
        SaveInt32(nested, cell.value);
        // A gap holds its value alone; a cell with a tile, also one whose
        // tile has no value, holds its picture and place too.
        if (cell.value != 0 || cell.tile) {
            nested.WriteString(cell.tile ? cell.tile->imageName : std::string());
            // A tile still sliding is stored where it comes to rest (its
            // slide follows at the end of the block).
            const bool sliding = cell.slide.running;
            const float px = sliding ? static_cast<float>(cell.x) : (cell.tile ? cell.tile->x : 0.0f);
            const float py = sliding ? static_cast<float>(cell.y) : (cell.tile ? cell.tile->y : 0.0f);
            SaveInt32(nested, static_cast<int32_t>(SceneCoordinate(px)));
            SaveInt32(nested, static_cast<int32_t>(SceneCoordinate(py)));
        }
        buffer.WriteBuffer(nested);
    }
    // Which tiles show: the one kept back until the board is unlocked and the
    // one a start hides stay hidden wherever they slide.
    for (const Cell& cell : mCells)
        SaveBool(buffer, cell.tile && cell.tile->visible);
    // Last, the slides under way, by cell: a tile saved on its way goes on
    // from where it was, and the board reports when it comes to rest.
    int32_t sliding = 0;
    // The condition must stay the same as in the loop below, or the count would not match the
    // slides written.
    for (const Cell& cell : mCells)
        sliding += cell.tile && cell.slide.running ? 1 : 0;
    SaveInt32(buffer, sliding);
    for (int i = 0; i < kCells; ++i) {
        const Cell& cell = mCells[static_cast<size_t>(i)];
        if (!cell.tile || !cell.slide.running)
            continue;
        SaveInt32(buffer, i);
        cell.slide.Save(buffer);
    }
}

// Reads the blocks in the order SaveState wrote them: cells, visibility, then slides. Tiles are
// first set at rest, and those still moving are put back on their way at the end.
void TTagObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mStep = LoadInt32(buffer);
    mUnlocked = LoadBool(buffer);
    for (Cell& cell : mCells) {
        TBufferBin nested;
        buffer.ReadBuffer(nested);
        // Drops any slide from before the load, which would otherwise go on moving the restored
        // tile.
        cell.slide = MoveTween();
        cell.value = LoadInt32(nested);
        if (cell.value == 0 && nested.IsReadAtEnd()) {
            cell.tile.reset();
            continue;
        }
        const std::string filename = nested.ReadString();
        const int px = LoadInt32(nested);
        const int py = LoadInt32(nested);
        // Every tile has a picture: a cell without one is free.
        if (filename.empty()) {
            cell.tile.reset();
            continue;
        }
        // Compared before SetTile writes the new name, after which the two would always match. A
        // tile that already has this picture keeps it.
        const bool hadTexture = cell.tile && cell.tile->imageName == filename;
        SetTile(cell, filename, px, py);
        if (!hadTexture)
            cell.tile->SetHitTestedImage(filename);
    }
    for (Cell& cell : mCells) {
        // A flag is read for gaps too, because one was written for every cell.
        const bool shown = LoadBool(buffer);
        if (cell.tile)
            cell.tile->SetVisible(shown);
    }
    const int32_t sliding = LoadInt32(buffer);
    for (int32_t k = 0; k < sliding && k < kCells; ++k) {
        // Index and slide are both read before either is judged, so skipping one leaves the next
        // in step.
        const int32_t index = LoadInt32(buffer);
        MoveTween slide;
        slide.Load(buffer);
        // A cell the board doesn't have, or one without a tile, takes no
        // slide; a slide that can't run leaves the tile at rest.
        if (index < 0 || index >= kCells || !mCells[static_cast<size_t>(index)].tile || !slide.running ||
            !std::isfinite(slide.currentX) || !std::isfinite(slide.currentY))
            continue;
        Cell& cell = mCells[static_cast<size_t>(index)];
        // It ends where the cell lies, whatever the save says.
        slide.fromX = SceneCoordinate(slide.fromX);
        slide.fromY = SceneCoordinate(slide.fromY);
        slide.toX = static_cast<float>(cell.x);
        slide.toY = static_cast<float>(cell.y);
        slide.segments.clear();
        slide.startDelay = 0.0f;
        slide.hold.running = false;
        // Written as a negated test so that a duration that is not a number is replaced too. A
        // saved 5 becomes 0.08, while 0.05 stays.
        if (!(slide.progress.duration <= kSlideTime))
            slide.progress.duration = kSlideTime;
        // The board needs no listener on the slide, since Update sees its end from the running
        // flag.
        slide.listener = nullptr;
        cell.slide = slide;
        // SetTile put the tile at its resting place, so without this it would stand there until
        // the next Update.
        cell.tile->SetPosition(SceneCoordinate(slide.currentX), SceneCoordinate(slide.currentY), false);
    }
}
