/*
 * Passes the application's frame calls on to the one window manager. Messages, updates, focus
 * changes and reloads create it when needed; drawing and the queries ask Exists first, so they
 * don't.
 */
#include "gui/WindowHost.h"

#include "gui/WindowManager.h"

void TWindowHost::HandleMessage(const InputMessage& message)
{
    TMyWindowManager::Instance()->HandleMessage(message);
}

void TWindowHost::UpdateWindows(float dt)
{
    TMyWindowManager::Instance()->Update(dt);
}

void TWindowHost::Draw()
{
    if (TMyWindowManager::Exists())
        TMyWindowManager::Instance()->Draw();
}

bool TWindowHost::ClearsOutput() const
{
    return TMyWindowManager::Exists() && TMyWindowManager::Instance()->ClearsOutput();
}

// Without a manager there is no kept frame to rely on, so the frame is drawn.
bool TWindowHost::NeedsDraw()
{
    return !TMyWindowManager::Exists() || !TMyWindowManager::Instance()->ShowsKeptFrame();
}

float TWindowHost::SecondsUntilDue()
{
    return TMyWindowManager::Exists() ? TMyWindowManager::Instance()->SecondsUntilDue() : kNothingDue;
}

void TWindowHost::FocusChanged(bool focused)
{
    TMyWindowManager::Instance()->SetPausedAll(!focused);
}

void TWindowHost::ReloadRenderTargets()
{
    TMyWindowManager::Instance()->ReloadRenderTargets();
}
