#pragma once
// The scene container every room derives from.

class TGameSpace
{
public:
    virtual ~TGameSpace() = default;

    // Advances the space's animations and objects by dt seconds.
    virtual void Update(float dt) { static_cast<void>(dt); }
    virtual void Draw() {}
    virtual void Show() {}
};
