/*
 * Draws and writes a small picture to disk, loads it for play, and reads back what was painted.
 * SetUp writes the default picture but loads nothing, so a test calls Load before it clicks or
 * reads pixels. The same three key colours go into the id images and into the region elements,
 * which is what ties a pixel to its region. Clicks travel from picture pixels to screen points,
 * and the pixel readers bring textures and composed previews back to one R, G, B, A form.
 */
#include "PictureFixture.h"

#include "game/PicturePreview.h"

#include <cstdio>
#include <fstream>

const Rgba8 kKeys[3] = {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}};
const Rgba8 kRed{200, 0, 0, 255};
const Rgba8 kGreen{0, 200, 0, 255};

std::vector<std::string> gSoundsPlayed;
void RecordSound(const char* id)
{
    gSoundsPlayed.push_back(id);
}

namespace {
std::string Color(const Rgba8& c)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", c.r, c.g, c.b, c.a);
    return text;
}

// The order of the tests matters, because the single pixels lie inside areas that the later tests
// would claim. Pixel (10, 29), for example, would get the key of region 0 if x < 19 were asked
// first; instead it holds a colour that is no region's key.
Rgba8 IdPixel(int x, int y)
{
    if (x == 2 && y == 2)
        return Rgba8{kKeys[0].r, kKeys[0].g, kKeys[0].b, 128};
    if (x == 39 && y == 29)
        return Rgba8{255, 255, 255, 255};
    if (x == 19)
        return Rgba8{0, 0, 0, 255};
    if (x == 10 && y == 29)
        return Rgba8{123, 45, 67, 255};
    if (x < 19)
        return kKeys[0];
    return y < 15 ? kKeys[1] : kKeys[2];
}
} // namespace

std::string DefaultRegionsXml()
{
    return "<rect rect=\"0.0.19.30\" prevrect=\"0.0.19.30\" numrect=\"5.10.8.8\" color=\"" + Color(kRed) +
           "\" coloridx=\"0\" infocolor=\"" + Color(kKeys[0]) + "\"/>\n" +
           "<rect rect=\"20.0.20.15\" prevrect=\"20.0.20.15\" numrect=\"26.3.8.8\" color=\"" + Color(kGreen) +
           "\" coloridx=\"1\" infocolor=\"" + Color(kKeys[1]) + "\"/>\n" +
           "<rect rect=\"20.15.20.15\" prevrect=\"20.15.20.15\" numrect=\"26.18.8.8\" color=\"" + Color(kRed) +
           "\" coloridx=\"0\" infocolor=\"" + Color(kKeys[2]) + "\"/>\n";
}

void WriteSmallPicture(const std::string& base, const std::string& regionsXml)
{
    const std::string stem = "assets/test/" + base;
    WriteRgbaPng(stem + ".png", kPicW, kPicH, IdPixel);
    WriteRgbaPng(stem + "prev.png", kPicW, kPicH, IdPixel);
    auto outline = [](int x, int) { return x == 19 ? Rgba8{0, 0, 0, 255} : Rgba8{0, 0, 0, 0}; };
    WriteRgbaPng(stem + "_line.png", kPicW, kPicH, outline);
    WriteRgbaPng(stem + "_lineprev.png", kPicW, kPicH, outline);
    std::ofstream xml(stem + ".xml");
    xml << "<?xml version=\"1.0\"?>\n<picture name=\"" << stem << "\" strokename=\"" << stem << "_line\">\n"
        << regionsXml << "</picture>\n";
}

void SmallPictureTest::SetUp()
{
    // The list is global, so sounds from an earlier test would otherwise be counted in this one.
    gSoundsPlayed.clear();
    WriteSmallPicture("pic", DefaultRegionsXml());
    pic.SetViewRect(PictureRect{100, 100, 400, 300});
    pic.listener = &listener;
    pic.playSound = RecordSound;
}

bool SmallPictureTest::Load(const std::string& base)
{
    return pic.LoadPicture("test/" + base + ".xml", "1");
}

WindowMouseEvent SmallPictureTest::At(int px, int py, int button) const
{
    WindowMouseEvent e;
    const Point o = pic.GetOrigin();
    const Point pan = pic.GetPan();
    // The added half aims at the middle of the pixel, away from rounding at its edges. With origin
    // 100, pan 0 and zoom 10, picture pixel 2 gives 100 + 2.5 * 10 = 125.
    e.x = static_cast<int>(static_cast<float>(o.x) + (static_cast<float>(px + pan.x) + 0.5f) * pic.View().zoom);
    e.y = static_cast<int>(static_cast<float>(o.y) + (static_cast<float>(py + pan.y) + 0.5f) * pic.View().zoom);
    e.designX = e.x;
    e.designY = e.y;
    e.button = button;
    return e;
}

void SmallPictureTest::Click(int px, int py, int button)
{
    // Press and release share one point, so no movement lies between them.
    const WindowMouseEvent e = At(px, py, button);
    pic.OnMouseDown(e);
    pic.OnMouseUp(e);
}

Rgba8 SmallPictureTest::TexturePixel(int px, int py) const
{
    const TexturePtr texture = pic.Canvas().pictureImage.GetTexture();
    const std::vector<uint32_t> texels = ReadTexture(texture ? texture->Handle() : nullptr);
    if (texels.empty())
        return Rgba8{0, 0, 0, 0};
    const uint32_t v = texels[static_cast<size_t>(py) * static_cast<size_t>(texture->Width()) + static_cast<size_t>(px)];
    // Red sits in the lowest byte here: 0xFF0000C8 reads as 200, 0, 0, 255.
    return Rgba8{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

Rgba8 SmallPictureTest::PreviewPixel(int px, int py) const
{
    // Composed at the picture's own width, the preview shows the picture at
    // scale 1, centred: (kPicW - kPicH) / 2 rows above it.
    const PictureSurfacePtr box = ComposePicturePreview(pic.Model(), pic.OutlineSurface(), kPicW);
    if (!box)
        return Rgba8{0, 0, 0, 0};
    // The square box leaves (40 - 30) / 2 = 5 rows above the picture, so picture row 0 is box row
    // 5.
    const int y = py + (kPicW - kPicH) / 2;
    // The pitch counts bytes, so it is divided by 4 to step in 32-bit words.
    const uint32_t word = static_cast<const uint32_t*>(box->pixels)[y * (box->pitch / 4) + px];
    // Unlike the texture's texels, these words keep blue in the lowest byte and red in the third.
    return Rgba8{uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(word >> 24)};
}

std::string SmallPictureTest::ProgressFile(const std::string& base, bool free) const
{
    return env.Home().UserFolder() + "/1/" + base + (free ? "_free.dat" : ".dat");
}
