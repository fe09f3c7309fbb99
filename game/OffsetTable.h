#pragma once
// The view panel: a small back image with a point in its middle; refreshing
// it asks its listener to centre the picture.
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"

class TVelmoraOffsetTableListener;

class TVelmoraOffsetTable : public DrawObject
{
public:
    TVelmoraOffsetTable();

    void Draw(float parentAlpha) override;
    // Places the panel (top-left), sizes it from the back image, refreshes.
    void SetPanelPosition(int px, int py);
    // The point goes to the middle; the listener gets its place as 0..1.
    void Refresh();
    void SetListener(TVelmoraOffsetTableListener* value) { listener = value; }

    StaticImage back;
    StaticImage point;
    int pointX = 0;
    int pointY = 0;
    int panelX = 0;
    int panelY = 0;
    int panelWidth = 0;
    int panelHeight = 0;
    // The pointer as last seen by the board.
    int pointerX = 0;
    int pointerY = 0;

private:
    TVelmoraOffsetTableListener* listener = nullptr; // not owned
};
