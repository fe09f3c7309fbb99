#pragma once
// What effectors read from and tell their target objects, kept in one place
// so every kind agrees on which position is meant.
class DrawObject;

// The position SetPosition takes (before draw-type, centre and owner
// offsets are applied to what is drawn). Effectors that write positions
// read these, never the drawn left and top, so an object stands still when
// nothing moves it.
float TargetRawX(const DrawObject& target);
float TargetRawY(const DrawObject& target);

// Tells a scene object that one of its effector's channels has ended; with
// toParent the object's parent is told instead (nothing when it has none).
// Targets that are not scene objects are not told.
void TellEffectorDone(DrawObject* target, int channel, bool toParent);

class TCadrImage;
// The frame sheet of a frame-animated target, or null.
TCadrImage* TargetFrameImage(DrawObject* target);
