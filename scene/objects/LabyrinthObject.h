#pragma once
// The maze: a ball stands in one cell of a grid; a press on another cell of
// its row or column rolls it there when no wall lies in between. The ball
// resting on the exit cell solves the maze (again on every later arrival).
#include "engine/motion/MoveTween.h"
#include "scene/Object.h"

#include <string>
#include <vector>

class TLabyrinthObject : public TObject
{
public:
    static constexpr int kKind = 26;
    // Largest grid side read from a room file.
    static constexpr int kMaxSide = 64;

    struct Cell
    {
        int x = 0, y = 0, width = 0, height = 0;
    };

    bool Update(float dt) override;
    int GetKind() const override { return kKind; }
    bool OnMouseDown(const TMouseRecord& mouse) override;
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;

    // The first hint while the last press asked for a blocked move.
    virtual std::string HintText() const;

    // True when the ball may roll from its cell to (row, column).
    bool IsReachable(int row, int column) const;
    bool IsWall(int row, int column) const;
    int Rows() const { return mRows; }
    int Columns() const { return mColumns; }
    int CurrentRow() const { return mRow; }
    int CurrentColumn() const { return mColumn; }
    bool IsRolling() const { return mRoll.running; }
    bool WasRefused() const { return mRefused; }
    const Cell& CellAt(int row, int column) const;
    TObject* Ball() const { return mBall; }

private:
    void PlaceBall(float px, float py);
    bool IsInside(int row, int column) const;

    std::vector<Cell> mCells;
    std::vector<unsigned char> mWalls;
    int mRows = 0, mColumns = 0;
    int mRow = 0, mColumn = 0;
    int mExitRow = 0, mExitColumn = 0;
    std::string mBallId;
    TObject* mBall = nullptr; // not owned
    MoveTween mRoll;
    bool mRefused = false;
};
