#pragma once
// Helpers of the scene tests: room files and images written into the render
// fixture's assets folder.
#include "support/RenderFixture.h"

#include <string>

class TObject;

// Writes assets/<name> with the text.
bool WriteAsset(const RenderFixture& fx, const std::string& name, const std::string& text);
// Writes assets/<name> as a w x h PNG of one colour.
void WriteSolidPng(const std::string& name, int w, int h, Rgba colour);
// A room file: <room folder='img/' ATTRS><Objects>OBJECTS</Objects>EXTRA</room>.
std::string RoomXml(const std::string& objects, const std::string& roomAttributes = std::string(),
                    const std::string& extra = std::string());
// Where the object alone is drawn on black: the box of the pixels it
// changes.
SDL_Rect DrawnBounds(RenderFixture& fx, TObject& object);
