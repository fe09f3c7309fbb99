/*
 * Builds room files and flat images for the scene tests, and measures where an object appears by
 * rendering it alone.
 */
#include "SceneTestSupport.h"

#include "scene/Object.h"

bool WriteAsset(const RenderFixture& fx, const std::string& name, const std::string& text)
{
    return WriteTextFile(fx.WorkFolder() + "/assets/" + name, text);
}

void WriteSolidPng(const std::string& name, int w, int h, Rgba colour)
{
    RenderFixture::WritePng(name, w, h, [colour](int, int) { return colour; });
}

std::string RoomXml(const std::string& objects, const std::string& roomAttributes, const std::string& extra)
{
    return "<?xml version=\"1.0\"?>\n<room folder='img/' " + roomAttributes + ">\n<Objects>\n" + objects +
           "\n</Objects>\n" + extra + "\n</room>\n";
}

SDL_Rect DrawnBounds(RenderFixture& fx, TObject& object)
{
    // The clear colour must match the value given to Bounds, or the whole background would count
    // as drawn.
    fx.Clear(0, 0, 0);
    object.Draw(1.0f);
    fx.ReadBack();
    return fx.Bounds(0xFF000000u);
}
