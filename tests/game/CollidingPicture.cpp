/*
 * Makes a test picture's files from a region count: each region is one pixel of the id image and
 * one rect line of the XML, tied together by its key colour. The image turns a pixel into an index
 * and the XML turns the index back with the same row width, so the two agree.
 */
#include "CollidingPicture.h"

#include "support/RenderFixture.h"

#include <cstdio>
#include <fstream>

namespace {

std::string Bytes(uint32_t packed)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", packed & 255u, (packed >> 8) & 255u, (packed >> 16) & 255u,
                  packed >> 24);
    return text;
}

Rgba AsRgba(uint32_t packed)
{
    return Rgba{static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16),
                static_cast<uint8_t>(packed >> 24)};
}

} // namespace

void WriteCollidingPicture(const std::string& stem, int regions)
{
    const int width = kCollidingRow;
    // Rounds up to count a part-filled last row: 257 regions give (257 + 255) / 256 = 2.
    const int height = (regions + width - 1) / width;
    const auto id = [regions](int x, int y) {
        const int i = y * width + x;
        return i < regions ? AsRgba(CollidingKey(i)) : Rgba{255, 255, 255, 255};
    };
    const auto clear = [](int, int) { return Rgba{0, 0, 0, 0}; };
    for (const char* suffix : {".png", "prev.png"}) {
        RenderFixture::WritePngFile(stem + suffix, width, height, id);
        RenderFixture::WritePngFile(stem + "_line" + suffix, width, height, clear);
    }
    std::ofstream xml(stem + ".xml");
    xml << "<?xml version=\"1.0\"?>\n<picture name=\"" << stem << "\" strokename=\"" << stem << "_line\">\n";
    for (int i = 0; i < regions; ++i) {
        char rect[48];
        std::snprintf(rect, sizeof rect, "%d.%d.1.1", i % width, i / width);
        xml << "<rect rect=\"" << rect << "\" prevrect=\"" << rect << "\" numrect=\"" << rect << "\" color=\""
            << Bytes(CollidingPaint(i)) << "\" coloridx=\"" << i << "\" infocolor=\"" << Bytes(CollidingKey(i))
            << "\"/>\n";
    }
    xml << "</picture>\n";
}
