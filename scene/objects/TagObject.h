#pragma once
// The fifteen puzzle: a 4 x 4 board of cells holding fifteen picture tiles
// and one gap. A press on a tile next to the gap slides it there; the board
// reports when every tile stands in its home cell.
#include "engine/motion/MoveTween.h"
#include "scene/Object.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class StaticImage;

class TTagListener
{
public:
    virtual ~TTagListener() = default;
    // A tile has finished sliding into a cell.
    virtual void OnTileArrived() = 0;
};

class TTagObject : public TObject, public TTagListener
{
public:
    static constexpr int kKind = 38;
    static constexpr int kSide = 4;
    static constexpr int kCells = kSide * kSide;
    // Cell of the tile that stays hidden until the board is unlocked.
    static constexpr int kHiddenCell = 3;
    // Cell hidden by Start.
    static constexpr int kStartHiddenCell = 12;
    // Most "image" records read from a room file.
    static constexpr int kMaxRecords = 64;

    struct TileRecord
    {
        std::string filename;
        int value = 0;
    };

    struct Cell
    {
        int home = 0;
        int x = 0, y = 0;
        std::unique_ptr<StaticImage> tile;
        int value = 0;
        TTagListener* owner = nullptr; // not owned
        MoveTween slide;
    };

    TTagObject();
    ~TTagObject() override;

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;
    void Start(int step, int px, int py) override;
    void Unlock() override;

    // The locked hint of the current step while locked, else empty.
    virtual std::string HintText() const;

    void OnTileArrived() override;

    // Deals the records onto the board: a solvable shuffle with tile 13 in
    // the hidden cell and the gap in the last cell.
    void Deal(std::vector<TileRecord> records);
    // Inversions of the board's tile values (gaps left out).
    int Inversions() const;
    bool IsSolved() const;
    // Slides the tile of cell from into cell to when to is empty.
    void Slide(int from, int to);
    // The free neighbour of a cell (up, down, left, right), or -1.
    int FreeNeighbour(int index) const;
    const Cell& CellAt(int index) const { return mCells[static_cast<size_t>(index)]; }
    int StepCounter() const { return mStep; }
    bool IsUnlocked() const { return mUnlocked; }

private:
    void SetTile(Cell& cell, const std::string& filename, int px, int py);

    std::array<Cell, kCells> mCells;
    int mStep = 0;
    std::string mMoveSound;
    bool mUnlocked = false;
};
