/*
 * Fills a box record from an XML element or an attribute map, and afterwards lets a style change
 * it. Both readers take the geometry from one "rect" attribute or else from four separate ones,
 * and pass the result through UICoordinate before they read the rest. The style has to come after
 * the reading, because ApplyStyle looks at which sizes are still zero.
 */
#include "gui/ui/UIBaseBox.h"

#include "engine/app/EngineGlobals.h"

#include <tinyxml.h>

int UIReadX(const TiXmlElement* element, const char* name, int def)
{
    return XmlGetIntOrFraction(element, name, Globals().mDesignWidth, def);
}

int UIReadY(const TiXmlElement* element, const char* name, int def)
{
    return XmlGetIntOrFraction(element, name, Globals().mDesignHeight, def);
}

namespace {

void HoldBox(int& x, int& y, int& w, int& h)
{
    // Looping over the addresses changes the caller's four variables in place.
    for (int* v : {&x, &y, &w, &h})
        *v = UICoordinate(*v);
}

} // namespace

void TUIBaseBox::Read(const TiXmlElement* e)
{
    int r[4];
    // A readable "rect" wins, and x, y, w and h are then not looked at. The numbers go into a
    // local array first, so a failed read cannot leave half a rectangle in the members.
    if (XmlGetRect(e, "rect", r[0], r[1], r[2], r[3], ".")) {
        mX = r[0];
        mY = r[1];
        mW = r[2];
        mH = r[3];
    } else {
        mX = UIReadX(e, "x");
        mY = UIReadY(e, "y");
        mW = UIReadX(e, "w");
        mH = UIReadY(e, "h");
    }
    HoldBox(mX, mY, mW, mH);
    // Colour, alignments and centring pass their current value as the default, unlike the fields
    // around them, which have fixed defaults.
    mColor = XmlGetColor(e, "color", mColor);
    mStyle = XmlGetString(e, "style");
    mId = XmlGetInt(e, "id", 0);
    mParam = XmlGetString(e, "param");
    mFloatParam = XmlGetFloat(e, "float_param", 0.0f);
    mSoundMouseEnter = XmlGetString(e, "soundmouseenter", "btnmouseenter");
    mSoundMouseLeave = XmlGetString(e, "soundmouseleave");
    mSoundMouseDown = XmlGetString(e, "soundmousedown", "btnmousedown");
    mCreate = XmlGetBool(e, "create", true);
    mAllowMouseReaction = XmlGetBool(e, "allowmousereaction", true);
    mVAlign = XmlGetInt(e, "valign", mVAlign);
    mHAlign = XmlGetInt(e, "halign", mHAlign);
    XmlGetIntPointList(e, "points", mPoints);
    mAsCenter = XmlGetBool(e, "ascenter", mAsCenter);
    // Derived readers call this one first and then store their own kind; those that store none
    // remain kUIBox.
    mKind = kUIBox;
    mAttributes.Load(e);
}

void TUIBaseBox::ReadAttributes(TXmlAttributes* a)
{
    if (!a)
        return;
    int r[4];
    if (a->GetRect("rect", r[0], r[1], r[2], r[3], ".")) {
        mX = r[0];
        mY = r[1];
        mW = r[2];
        mH = r[3];
    } else {
        mX = a->GetIntOrFraction("x", Globals().mDesignWidth);
        mY = a->GetIntOrFraction("y", Globals().mDesignHeight);
        mW = a->GetIntOrFraction("w", Globals().mDesignWidth);
        mH = a->GetIntOrFraction("h", Globals().mDesignHeight);
    }
    HoldBox(mX, mY, mW, mH);
    mColor = a->GetColor("color", mColor);
    mStyle = a->Get("style");
    mId = a->GetInt("id", 0);
    mParam = a->Get("param");
    mFloatParam = a->GetFloat("float_param", 0.0f);
    mSoundMouseEnter = a->Get("soundmouseenter", "btnmouseenter");
    mSoundMouseLeave = a->Get("soundmouseleave");
    mSoundMouseDown = a->Get("soundmousedown", "btnmousedown");
    mCreate = a->GetBool("create", true);
    mAllowMouseReaction = a->GetBool("allowmousereaction", true);
    mVAlign = a->GetInt("valign", mVAlign);
    mHAlign = a->GetInt("halign", mHAlign);
    a->GetIntPointList("points", mPoints);
    mAsCenter = a->GetBool("ascenter", mAsCenter);
    mKind = kUIBox;
}

void TUIBaseBox::ApplyStyle(const TUIStyle& style)
{
    // The record's own size wins and the style only fills a zero: with a style width of 120, a
    // record width of 0 becomes 120 but 80 stays 80.
    if (style.mW != TUIStyle::kNotSet && mW == 0)
        mW = style.mW;
    if (style.mH != TUIStyle::kNotSet && mH == 0)
        mH = style.mH;
    // Here the order is reversed: an alignment, colour or sound set in the style replaces the one
    // read from the record.
    if (style.mVAlign != TUIStyle::kNotSet)
        mVAlign = style.mVAlign;
    if (style.mHAlign != TUIStyle::kNotSet)
        mHAlign = style.mHAlign;
    if (ColorIsSet(style.mColor))
        mColor = style.mColor;
    if (!style.mSoundMouseEnter.empty())
        mSoundMouseEnter = style.mSoundMouseEnter;
    if (!style.mSoundMouseLeave.empty())
        mSoundMouseLeave = style.mSoundMouseLeave;
    if (!style.mSoundMouseDown.empty())
        mSoundMouseDown = style.mSoundMouseDown;
    // This flag has no "not set" value, so the style's one is taken without a test.
    mAsCenter = style.mAsCenter;
}
