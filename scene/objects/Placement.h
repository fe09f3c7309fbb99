#pragma once
// Placing the machines' moving parts by their drawn position.
#include "scene/Object.h"

// The object's drawn corner, in whole design pixels.
inline int Left(const TObject& o) { return static_cast<int>(o.GetX()); }
inline int Top(const TObject& o) { return static_cast<int>(o.GetY()); }

// Moves the object (and its children) so that its drawn position, where its
// texture centre lies, is the given point of the space.
inline void PlaceAnchor(TObject& object, float px, float py)
{
    object.SetPosition(object.RawX() + (px - object.GetX()), object.RawY() + (py - object.GetY()), true);
}
