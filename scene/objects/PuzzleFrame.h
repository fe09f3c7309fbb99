#pragma once
// TPuzzleFrame: the invisible frame that the puzzle parents (the click
// changers' parent, the case lock, the places handles and the spinner
// sequence) are built on. It takes the mouse itself first and then offers it
// to its children from the last (top-most) to the first.
#include "scene/Object.h"

class TPuzzleFrame : public TObject
{
public:
    int GetKind() const override { return 40; }
    // Hidden frames take nothing. Otherwise the frame's own handling runs,
    // then the children are asked from the last to the first; the first that
    // takes the message ends the walk with true, else the frame's own result.
    bool OnMouseDown(const TMouseRecord& mouse) override;
    bool OnMouseMove(const TMouseRecord& mouse, bool& claimed) override;
    bool OnMouseUp(const TMouseRecord& mouse) override;
    // The children from the last to the first; the frame itself is not asked.
    bool AcceptsDrop(int arg) override;
};
