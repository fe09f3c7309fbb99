#pragma once
// The room's tool-view step: objects seen only through the ghost catcher's
// lens get the lens and their update while the lens covers them.
class TGameSpace;
class TObject;

// True for the kinds that get the tool-view step instead of Update.
bool TakesToolView(const TObject& object);
// Hands the lens to the object and updates it while the held catcher's view
// overlaps it; otherwise takes the lens away. Without a space registry or an
// inventory panel nothing shows through a lens.
void ToolViewStep(TGameSpace& space, TObject& object, float dt);
