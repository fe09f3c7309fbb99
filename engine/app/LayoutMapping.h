#pragma once
// The one mapping of the design layout (1366 x 768) into the window: a single
// scale that keeps the layout's aspect and an offset that centres it, leaving
// bars at the sides or at top and bottom. Drawing and mouse input both use it.

struct LayoutMapping
{
    float scale = 1.0f;
    int x = 0;      // window pixels left of the layout
    int y = 0;      // window pixels above the layout
    int width = 0;  // the layout's size in window pixels
    int height = 0;
};

// The largest aspect-kept fit of a design size into an output size, centred.
// A degenerate size on either side gives the identity at the design size.
LayoutMapping FitLayout(int outputWidth, int outputHeight, int designWidth, int designHeight);

// Makes the mapping current: the engine's scale factors and layout offset.
void SetLayoutMapping(const LayoutMapping& mapping);

// The current mapping as the engine globals hold it.
LayoutMapping CurrentLayoutMapping();

// Fits the design size into the renderer's real output (the window as it is
// now, whatever size it was given) and makes that current. Nothing changes
// without a renderer or while it reports no size.
void UpdateLayoutMapping();
