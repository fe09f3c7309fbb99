/*
 * Keeps a point in the middle of a small panel and tells one listener where it sits as a fraction
 * of the panel's size. Placing the panel measures the back image and then refreshes, so a listener
 * already set hears of each placement.
 */
#include "game/OffsetTable.h"

#include "game/BoardListeners.h"

TVelmoraOffsetTable::TVelmoraOffsetTable()
{
    back.SetImage("textures/gui/gamescreen/tableback");
    point.SetImage("textures/gui/gamescreen/tablepoint");
}

void TVelmoraOffsetTable::SetPanelPosition(int px, int py)
{
    panelX = px;
    panelY = py;
    panelWidth = back.GetWidth();
    panelHeight = back.GetHeight();
    Refresh();
}

void TVelmoraOffsetTable::Refresh()
{
    // The cut to int happens in screen coordinates: width 101 at x 10 gives 60.5, cut to 60, so
    // pointX is 50.
    pointX = static_cast<int>(static_cast<float>(panelWidth) * 0.5f + static_cast<float>(panelX)) - panelX;
    pointY = static_cast<int>(static_cast<float>(panelHeight) * 0.5f + static_cast<float>(panelY)) - panelY;
    if (!listener)
        return;
    // Without a back image the panel has no size: its middle is the middle.
    const float u = panelWidth > 0 ? static_cast<float>(pointX) / static_cast<float>(panelWidth) : 0.5f;
    const float v = panelHeight > 0 ? static_cast<float>(pointY) / static_cast<float>(panelHeight) : 0.5f;
    listener->OnOffsetChosen(this, u, v);
}

void TVelmoraOffsetTable::Draw(float parentAlpha)
{
    back.SetPosition(panelX, panelY, false);
    back.Draw(parentAlpha);
    point.SetPosition(panelX + pointX, panelY + pointY, true);
    point.Draw(parentAlpha);
}
