#pragma once
// The frame's host for a program made of windows: messages, the windows'
// step, drawing and the render targets go to the window manager; a focus
// change pauses or resumes every window. A frame in which the windows show
// what they showed is not drawn (the window manager keeps its frame).
#include "engine/app/AppHost.h"

class TWindowHost : public TAppHost
{
public:
    void HandleMessage(const InputMessage& message) override;
    void UpdateWindows(float dt) override;
    void Draw() override;
    bool ClearsOutput() const override;
    bool NeedsDraw() override;
    float SecondsUntilDue() override;
    void FocusChanged(bool focused) override;
    void ReloadRenderTargets() override;
};
