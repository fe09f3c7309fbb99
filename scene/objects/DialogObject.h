#pragma once
// A dormant object that, once started, replays one click on itself each
// time its space is shown, until its clicks are used up.
#include "scene/Object.h"

class TDialogObject : public TObject
{
public:
    int GetKind() const override { return 56; }
    void LoadState(TBaseBuffer& buffer) override;
    void SaveState(TBaseBuffer& buffer) override;
    void OnShow() override;
    void Start(int step, int px, int py) override;

    bool mStarted = false;
};
