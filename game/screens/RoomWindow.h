#pragma once
// The play screen: a classic window from the "board" record that shows the
// board, forwards updates, drawing, pause and pointer input to it, and starts
// the next picture when the board asks for it.
#include "game/BoardBase.h"
#include "gui/ClassicWindow.h"

class TRoomWindow : public TClassicWindow, public TGameBaseListener
{
public:
    static constexpr int kWindowId = 4;

    TRoomWindow();
    ~TRoomWindow() override;

    bool Update(float dt) override;
    void DrawSelf() override;
    void DrawOver() override;
    bool AddDrawState(DrawState& state) const override;
    float SecondsUntilDue() const override;
    void OnMouseDown(const WindowMouseEvent& event) override;
    void OnMouseMove(const WindowMouseEvent& event) override;
    void OnMouseUp(const WindowMouseEvent& event) override;
    void OnMouseDrag(const WindowMouseEvent& event) override;
    void OnMouseWheel(const WindowMouseEvent& event) override;
    void OnMouseDoubleClick(const WindowMouseEvent& event) override;
    void Show() override;
    void Hide() override;
    bool OnKeyUp(const WindowKeyEvent& event) override;
    void SetPaused(bool value) override;

    void OnNextPicture(TGameBase* game) override;

    TGameBase* Game() const { return mGame; }

private:
    void AttachBoard();

    TGameBase* mGame = nullptr; // the board, not owned
};
