/*
 * Fills style objects from the attributes of one XML element. A derived Read runs TUIStyle::Read
 * first, since some of its own values depend on the colour read there, and then reads the
 * attributes it adds. Rectangles go through ReadUIRect, which also limits them to the coordinate
 * range. An absent attribute gives either a fixed fallback or the field's present value, so
 * reading into a used object can mix old values with new ones.
 */
#include "gui/ui/UIStyle.h"

#include "engine/files/Xml.h"

// The clamp runs on a successful read alone; otherwise rect keeps its previous contents untouched.
// A width of 2000000 becomes 1048576, which is 1 << 20.
void ReadUIRect(const TiXmlElement* element, const char* name, UIRect& rect)
{
    if (XmlGetRect(element, name, rect.x, rect.y, rect.w, rect.h, ".")) {
        for (int* v : {&rect.x, &rect.y, &rect.w, &rect.h})
            *v = UICoordinate(*v);
    }
}

void TUIStyle::Read(const TiXmlElement* e)
{
    // An absent size becomes 0 here, so kNotSet stays in mW and mH just until the first Read. The
    // alignments below differ: in a fresh style they keep kNotSet when their attribute is absent.
    mW = UICoordinate(XmlGetInt(e, "w", 0));
    mH = UICoordinate(XmlGetInt(e, "h", 0));
    mColor = XmlGetColor(e, "color", mColor);
    mDoFinger = XmlGetBool(e, "dofinger", false);
    mFont = XmlGetString(e, "font");
    mFlags = XmlGetInt(e, "flags", 0);
    mSoundMouseEnter = XmlGetString(e, "soundmouseenter");
    mSoundMouseLeave = XmlGetString(e, "soundmouseleave");
    mSoundMouseDown = XmlGetString(e, "soundmousedown");
    mVAlign = XmlGetInt(e, "valign", mVAlign);
    mHAlign = XmlGetInt(e, "halign", mHAlign);
    mAsCenter = XmlGetBool(e, "ascenter", mAsCenter);
}

void TUITextStyle::Read(const TiXmlElement* e)
{
    TUIStyle::Read(e);
    mWrapped = XmlGetBool(e, "wrapped", false);
    // With color given but neither of these two, all three colours end up equal.
    mOverColor = XmlGetColor(e, "overcolor", mColor);
    mSelectedColor = XmlGetColor(e, "selectedcolor", mColor);
    // The same attribute as mFlags, so both hold one value after a read.
    mTextFlags = XmlGetInt(e, "flags", 0);
    ReadUIRect(e, "textrect", mTextRect);
}

void TUIButtonStyle::Read(const TiXmlElement* e)
{
    TUIStyle::Read(e);
    mImage = XmlGetString(e, "image");
    ReadUIRect(e, "normalrect", mNormalRect);
    ReadUIRect(e, "overrect", mOverRect);
    ReadUIRect(e, "downrect", mDownRect);
    ReadUIRect(e, "disabledrect", mDisabledRect);
    mStates = XmlGetInt(e, "states", 3);
    mCaptionOffX = XmlGetInt(e, "captionoffx", 0);
    mCaptionOffY = XmlGetInt(e, "captionoffy", 0);
    ReadUIRect(e, "textrect", mTextRect);
    mMinAlpha = XmlGetFloat(e, "minalpha", 0.0f);
    mVH = XmlGetInt(e, "vh", 0);
    mVW = XmlGetInt(e, "vw", 0);
    mDownTextOff = XmlGetInt(e, "downtextoff", 2);
    mCheckbox = XmlGetBool(e, "checkbox", false);
    mWrapped = XmlGetBool(e, "wrapped", false);
    mScale = XmlGetFloat(e, "scale", mScale);
}

void TUISliderStyle::Read(const TiXmlElement* e)
{
    TUIStyle::Read(e);
    mImage = XmlGetString(e, "image");
    mTumb = XmlGetString(e, "tumb");
    mYOffset = XmlGetInt(e, "yoffset", 0);
    mXOffset = XmlGetInt(e, "xoffset", 0);
    mValue = XmlGetFloat(e, "value", 0.0f);
    mYTumbOffset = XmlGetInt(e, "ytumboffset", 0);
    mTumbW = XmlGetInt(e, "tumbw", 0);
    mTumbH = XmlGetInt(e, "tumbh", 0);
}

void UIProgressBarParts::ReadParts(const TiXmlElement* e)
{
    ReadUIRect(e, "boxstart", mBoxStart);
    ReadUIRect(e, "boxend", mBoxEnd);
    ReadUIRect(e, "boxfill", mBoxFill);
    mMiddleWidth = XmlGetInt(e, "middlewidth", mMiddleWidth);
    mMax = XmlGetFloat(e, "max", mMax);
    mBackOffX = XmlGetInt(e, "backoffx", mBackOffX);
    mBackOffY = XmlGetInt(e, "backoffy", mBackOffY);
    mDrawText = XmlGetBool(e, "drawtext", mDrawText);
    mBack = XmlGetString(e, "back");
    mTumb = XmlGetString(e, "tumb");
    mComplete = XmlGetString(e, "complete");
    mSound = XmlGetString(e, "sound");
    // Unlike the numbers above, the caption offsets and flags drop to 0 when absent instead of
    // keeping their values.
    mCaptionOffX = XmlGetInt(e, "captionoffx", 0);
    mCaptionOffY = XmlGetInt(e, "captionoffy", 0);
    ReadUIRect(e, "textrect", mCaptionRect);
    mCaptionFlags = XmlGetInt(e, "flags", 0);
}

void TUIProgressBarCompleteStyle::Read(const TiXmlElement* e)
{
    // flags is stored twice: in mFlags by the first call and in mCaptionFlags by the second.
    TUIStyle::Read(e);
    ReadParts(e);
}

void TUISelectedTextStyle::Read(const TiXmlElement* e)
{
    TUIStyle::Read(e);
    mOverColor = XmlGetColor(e, "overcolor", mOverColor);
    mBackColor = XmlGetColor(e, "backcolor", mBackColor);
    mSelectedColor = XmlGetColor(e, "selectedcolor", mSelectedColor);
    mFrameColor = XmlGetColor(e, "framecolor", mFrameColor);
    // The text colour has no attribute of its own; it repeats the base colour, so the base Read
    // must have run by now.
    mTextColor = mColor;
}
