/*
 * Turns being shown into a click. Start arms the object, and each later OnShow makes it visible
 * just long enough to send one press at its own top left corner through OnMouseDown, until
 * AllClicksUsed says stop. The armed flag is saved after the base state and must be read back in
 * that order.
 */
#include "scene/objects/DialogObject.h"

#include "engine/files/BufferBin.h"

void TDialogObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
    mStarted = true;
}

void TDialogObject::OnShow()
{
    TObject::OnShow();
    if (!mStarted || AllClicksUsed())
        return;
    // Every point of the rectangle counts, whatever the picture.
    mAlphaThreshold = 0;
    SetVisible(true);
    TMouseRecord mouse;
    mouse.x = static_cast<int>(GetX());
    mouse.y = static_cast<int>(GetY());
    mouse.press = 1;
    OnMouseDown(mouse);
    SetVisible(false);
}

void TDialogObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    buffer.WriteByte(mStarted ? 1 : 0);
}

void TDialogObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mStarted = buffer.ReadByte() != 0;
}
