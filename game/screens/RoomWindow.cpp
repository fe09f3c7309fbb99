/*
 * Hosts the shared board in a screen, passing it time, drawing and input. AttachBoard links the
 * two: the window keeps the board in mGame and registers as its listener, and the board calls back
 * through OnNextPicture. Until that has happened mGame is null, so the forwarding methods check it
 * first. The board is not owned here; hiding deactivates it and destruction only withdraws the
 * listener.
 */
#include "game/screens/RoomWindow.h"

#include "engine/draw/DrawState.h"
#include "game/screens/Navigation.h"
#include "gui/WindowManager.h"
#include "game/Board.h"
#include "game/Settings.h"
#include "game/UserInfo.h"

#include <algorithm>

TRoomWindow::TRoomWindow() : TClassicWindow(std::string("board"))
{
    id = kWindowId;
    autoDelete = true;
}

TRoomWindow::~TRoomWindow()
{
    // The board outlives this window: it must not keep pointing at it.
    if (BoardExists()) {
        TBoardMahjong* board = GetBoard();
        // Another room window may have attached itself by now; its registration must be left in
        // place.
        if (board->mGameListener == this)
            board->mGameListener = nullptr;
    }
}

bool TRoomWindow::Update(float dt)
{
    if (!mGame)
        return false;
    mGame->Update(dt);
    // The board is updated even while paused, but the window's widgets and fade stand still until
    // the pause count is back to 0.
    if (mGame->mPauseCount > 0)
        return false;
    // The container's answer is kept in closed; the caller gets false in every case.
    closed = TMyWindowContainer::Update(dt);
    fade.Update(dt);
    alpha = fade.current;
    return false;
}

void TRoomWindow::DrawSelf()
{
    background.Draw(fade.current);
    if (mGame)
        mGame->Draw();
}

void TRoomWindow::DrawOver()
{
    background.Draw(fade.current);
    if (mGame)
        mGame->DrawOver();
}

bool TRoomWindow::AddDrawState(DrawState& state) const
{
    if (!IsOwnClass<TRoomWindow>() || !AddClassicState(state))
        return false;
    state.Add(mGame);
    // Hidden, the window draws nothing of its game (nor a live area).
    return !mGame || !visible || mGame->AddDrawState(state);
}

float TRoomWindow::SecondsUntilDue() const
{
    if (!mGame)
        return kNothingDue;
    // A paused game holds its widgets still too.
    const float own = mGame->mPauseCount > 0 ? kNothingDue : TClassicWindow::SecondsUntilDue();
    // The earlier of the two wins: with the widgets due in 2 seconds and the board in 0.5, the
    // answer is 0.5.
    return std::min(own, mGame->SecondsUntilDue());
}

void TRoomWindow::OnMouseDown(const WindowMouseEvent& event)
{
    if (mGame)
        mGame->OnMouseDown(event);
}

void TRoomWindow::OnMouseMove(const WindowMouseEvent& event)
{
    if (mGame)
        mGame->OnMouseMove(event);
}

void TRoomWindow::OnMouseUp(const WindowMouseEvent& event)
{
    if (mGame)
        mGame->OnMouseUp(event);
}

void TRoomWindow::OnMouseDrag(const WindowMouseEvent& event)
{
    if (mGame)
        mGame->OnDrag(event);
}

void TRoomWindow::OnMouseWheel(const WindowMouseEvent& event)
{
    if (mGame)
        mGame->OnWheel(event);
}

void TRoomWindow::OnMouseDoubleClick(const WindowMouseEvent& event)
{
    if (mGame)
        mGame->OnDoubleClick(event);
}

void TRoomWindow::Show()
{
    visible = true;
    OnShow();
    AttachBoard();
}

void TRoomWindow::Hide()
{
    if (mGame) {
        // The flag is cleared together with Deactivate so that the next AttachBoard sees an
        // inactive board and activates it again.
        mGame->mActive = false;
        mGame->Deactivate();
    }
    visible = false;
    hover = false;
    OnHide();
}

bool TRoomWindow::OnKeyUp(const WindowKeyEvent& event)
{
    if (mGame)
        mGame->OnKeyUp(event.key);
    return true;
}

void TRoomWindow::SetPaused(bool value)
{
    if (mGame)
        mGame->SetPaused(value);
}

void TRoomWindow::AttachBoard()
{
    TBoardMahjong* board = GetBoard();
    // A different board still held from before is shut down before the new one takes its place.
    if (mGame && mGame != board && mGame->mActive) {
        mGame->mActive = false;
        mGame->Deactivate();
    }
    mGame = board;
    board->mGameListener = this;
    // Attaching again to a board already active, as OnNextPicture can, skips Activate; the
    // interface is rebuilt either way.
    if (!board->mActive) {
        board->mActive = true;
        board->Activate();
    }
    board->BuildInterface();
}

void TRoomWindow::OnNextPicture(TGameBase* game)
{
    (void)game;
    ModeProgress& progress = GetUserInfo()->GetModeProgress();
    // A stage of -1 becomes 0 before the picture moves on: stage -1, picture 3 turns into stage 0,
    // picture 4. The progress is saved before the board is attached again.
    if (progress.stage == -1)
        progress.stage = 0;
    progress.picture += 1;
    if (TSettings* settings = GetSettings())
        settings->SaveUser();
    AttachBoard();
}

void ShowRoom()
{
    GetWindowManager()->ShowScreen(new TRoomWindow(), true, 1);
}
