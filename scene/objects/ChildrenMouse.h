#pragma once
// The mouse of an invisible frame whose children take the presses: the
// object itself first, then its children from the last to the first until
// one takes the event. A hidden frame takes nothing.
#include "scene/Object.h"

bool ChildrenMouseDown(TObject& object, const TMouseRecord& mouse);
bool ChildrenMouseMove(TObject& object, const TMouseRecord& mouse, bool& claimed);
bool ChildrenMouseUp(TObject& object, const TMouseRecord& mouse);
bool ChildrenAcceptDrop(TObject& object, int arg);
