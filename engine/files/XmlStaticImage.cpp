// Reading a positioned image's shared attributes from its XML element.
#include "engine/files/Xml.h"

#include "engine/draw/StaticImage.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

// A picture's position, offset and centre lie within this many design units
// of the origin: whole numbers in a float, and a few of them add up within
// int.
constexpr int kMaxImageCoordinate = 1 << 24;

int Held(int value)
{
    return std::clamp(value, -kMaxImageCoordinate, kMaxImageCoordinate);
}

} // namespace

void LoadStaticImageXml(const TiXmlElement* element, StaticImage& image, const std::string& folder)
{
    if (!element)
        return;

    std::string name = XmlGetString(element, "filename");
    if (name.empty())
        name = XmlGetString(element, "image");
    image.imageName = folder + name;

    const bool centre = XmlGetBool(element, "pos_is_center", false);
    const int y = Held(XmlGetInt(element, "y", 0));
    const int x = Held(XmlGetInt(element, "x", 0));
    image.SetPosition(x, y, centre);

    image.SetAngle(static_cast<float>(XmlGetInt(element, "angle", 0)) * 0.017453292f);
    image.SetAlpha(XmlGetFloat(element, "alpha", 1.0f));
    image.SetVisible(XmlGetBool(element, "visible", true, "v"));

    const int offsetY = Held(XmlGetInt(element, "trancey", 0));
    const int offsetX = Held(XmlGetInt(element, "trancex", 0));
    image.SetOffset(static_cast<float>(offsetX), static_cast<float>(offsetY));

    const float scaleX = XmlGetFloat(element, "scx", -1.0f);
    const float scaleY = XmlGetFloat(element, "scy", -1.0f);
    if (scaleX != -1.0f && scaleY != -1.0f)
        image.SetScaleXY(scaleX, scaleY);

    const int centreX = Held(XmlGetInt(element, "tcx", -1));
    const int centreY = Held(XmlGetInt(element, "tcy", -1));
    if (centreX != -1 && centreY != -1)
        image.SetCentre(static_cast<float>(centreX), static_cast<float>(centreY));

    if (element->Attribute("additive"))
        image.params.blendMode = XmlGetBool(element, "additive", false) ? kBlendAdd : kBlendAlpha;
}
