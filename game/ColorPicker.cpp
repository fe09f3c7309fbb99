/*
 * Reads colours out of a picture and finds colours in it. PickerColorAt moves the point inside the
 * picture through ClampToPicker before reading; FindPickerColor goes the other way, scanning
 * texels until one matches in all three bytes.
 */
#include "game/ColorPicker.h"

#include "game/PictureColors.h"

#include <algorithm>
#include <memory>

TexturePtr LoadPickerTexture(const std::string& name)
{
    ScopedTextureMaps maps(true, true);
    auto texture = std::make_shared<TTexture>();
    if (!texture->LoadFromFile(name) || !texture->HasColorMap())
        return TexturePtr();
    return TexturePtr(texture);
}

Point ClampToPicker(const TTexture& texture, int x, int y)
{
    // The inner max keeps the upper bound at 0 or more, since std::clamp needs low <= high: a
    // width of 0 gives 0..0, not 0..-1.
    return Point{std::clamp(x, 0, std::max(texture.Width() - 1, 0)), std::clamp(y, 0, std::max(texture.Height() - 1, 0))};
}

bool PickerColorAt(const TTexture& texture, int x, int y, ColorRGBA& out, Point* used)
{
    // Tested first because the clamp would turn an empty texture into point (0, 0), which has no
    // texel.
    if (texture.Width() <= 0 || texture.Height() <= 0)
        return false;
    const Point p = ClampToPicker(texture, x, y);
    uint8_t rgb[3];
    if (!texture.RGBAt(p.x, p.y, rgb))
        return false;
    out.SetBytes(rgb[0], rgb[1], rgb[2], 255);
    if (used)
        *used = p;
    return true;
}

bool FindPickerColor(const TTexture& texture, const ColorRGBA& color, Point& out)
{
    const uint8_t want[3] = {ComponentToByte(color.r), ComponentToByte(color.g), ComponentToByte(color.b)};
    for (int y = 0; y < texture.Height(); ++y) {
        for (int x = 0; x < texture.Width(); ++x) {
            uint8_t rgb[3];
            if (texture.RGBAt(x, y, rgb) && rgb[0] == want[0] && rgb[1] == want[1] && rgb[2] == want[2]) {
                out = Point{x, y};
                return true;
            }
        }
    }
    out = Point{0, 0};
    return false;
}
