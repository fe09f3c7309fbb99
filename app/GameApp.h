#pragma once
// The game's application object: the engine's application object with the
// window listener bases. It is never registered as a listener; it holds the
// application task.
#include "engine/app/GameApp.h"
#include "gui/Listeners.h"

class TGameApp : public TGameAppBase, public TMyButtonListener, public TFlyWindowListener
{
public:
    TGameApp() = default;
    ~TGameApp() override = default;
};
