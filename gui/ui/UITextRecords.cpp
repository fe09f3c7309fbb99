/*
 * Loads widget records from XML and overlays shared styles on them. Read works from the base class
 * outwards and sets mKind last, because a base such as TUIText stores its own kind too. ApplyStyle
 * checks the style's real type and takes the fields of a matching style, while a style of another
 * type adds nothing beyond what the base call does. Read overwrites fields such as mFont even when
 * the attribute is absent, so a style has to be applied after Read to last.
 */
#include "gui/ui/UITextRecords.h"

void TUIText::Read(const TiXmlElement* e)
{
    TUIBaseBox::Read(e);
    mFont = XmlGetString(e, "font");
    mFlags = XmlGetInt(e, "flags", 0);
    mText = XmlGetString(e, "text");
    mDoFinger = XmlGetBool(e, "dofinger", false);
    mTextFlags = XmlGetInt(e, "flags", 0);
    ReadUIRect(e, "textrect", mTextRect);
    mKind = kUIText;
}

void TUIText::ApplyStyle(const TUIStyle& style)
{
    TUIBaseBox::ApplyStyle(style);
    const auto* text = dynamic_cast<const TUITextStyle*>(&style);
    if (!text)
        return;
    if (!text->mFont.empty())
        mFont = text->mFont;
    // mFlags and mTextFlags start from the same attribute but merge differently: here a non-zero
    // value in the record wins, below a non-zero value in the style wins. With 4 in the record and
    // 1 in the style, mFlags stays 4 and mTextFlags becomes 1.
    if (text->mFlags != 0 && mFlags == 0)
        mFlags = text->mFlags;
    // A style can switch this on but not off.
    if (text->mDoFinger)
        mDoFinger = true;
    if (text->mTextFlags != 0)
        mTextFlags = text->mTextFlags;
    // Width and height must both be non-zero for the rectangle to be taken, and then it is taken
    // whole.
    if (text->mTextRect.w != 0 && text->mTextRect.h != 0)
        mTextRect = text->mTextRect;
}

void TUIImageText::Read(const TiXmlElement* e)
{
    TUIText::Read(e);
    mWrapped = XmlGetBool(e, "wrapped", false);
    mOverColor = XmlGetColor(e, "overcolor", mColor);
    mSelectedColor = XmlGetColor(e, "selectedcolor", mColor);
    mKind = kUIImageText;
}

void TUIImageText::ApplyStyle(const TUIStyle& style)
{
    TUIText::ApplyStyle(style);
    const auto* text = dynamic_cast<const TUITextStyle*>(&style);
    if (!text)
        return;
    // Copied without a test, so a style lacking the attribute turns wrapping off.
    mWrapped = text->mWrapped;
    // A style with color but no overcolor holds its main colour here, so that colour replaces the
    // record's too.
    if (ColorIsSet(text->mOverColor))
        mOverColor = text->mOverColor;
    if (ColorIsSet(text->mSelectedColor))
        mSelectedColor = text->mSelectedColor;
}

void TUITextSelected::Read(const TiXmlElement* e)
{
    TUIImageText::Read(e);
    // The base Read has already put overcolor and selectedcolor into the inherited fields with
    // mColor as the fallback. These fields keep their own previous value instead when the
    // attribute is absent.
    mItemOverColor = XmlGetColor(e, "overcolor", mItemOverColor);
    mItemBackColor = XmlGetColor(e, "backcolor", mItemBackColor);
    mItemSelectedColor = XmlGetColor(e, "selectedcolor", mItemSelectedColor);
    mItemFrameColor = XmlGetColor(e, "framecolor", mItemFrameColor);
    mItemTextColor = mColor;
    mKind = kUITextSelected;
}

void TUITextSelected::ApplyStyle(const TUIStyle& style)
{
    // Goes straight to TUIText, past TUIImageText, so a TUITextStyle leaves mWrapped, mOverColor
    // and mSelectedColor alone.
    TUIText::ApplyStyle(style);
    const auto* selected = dynamic_cast<const TUISelectedTextStyle*>(&style);
    if (!selected)
        return;
    // Alpha alone decides here: red with alpha 0 is skipped, though ColorIsSet would count it as
    // set.
    const auto take = [](ColorRGBA& to, const ColorRGBA& from) {
        if (from.a != 0.0f)
            to = from;
    };
    take(mItemOverColor, selected->mOverColor);
    take(mItemBackColor, selected->mBackColor);
    take(mItemFrameColor, selected->mFrameColor);
    take(mItemSelectedColor, selected->mSelectedColor);
    take(mItemTextColor, selected->mTextColor);
}

void TUIEdit::Read(const TiXmlElement* e)
{
    TUIText::Read(e);
    mBackColor = XmlGetColor(e, "backcolor", mBackColor);
    mOutlineColor = XmlGetColor(e, "outlinecolor", mOutlineColor);
    // Copied at this moment; a later change to mColor does not reach it.
    mTextColor = mColor;
    mHiliteColor = XmlGetColor(e, "hilitecolor", mHiliteColor);
    mHiliteTextColor = XmlGetColor(e, "hilitetextcolor", mHiliteTextColor);
    mDrawOutline = XmlGetBool(e, "drawoutline", true);
    mKind = kUIEdit;
}

void TUIMyImage::Read(const TiXmlElement* e)
{
    TUIText::Read(e);
    mImage = XmlGetString(e, "image");
    mImage2 = XmlGetString(e, "image2");
    // dofinger is kept twice: TUIText::ApplyStyle may raise mDoFinger, but this flag keeps the
    // element's value.
    mImageDoFinger = XmlGetBool(e, "dofinger", false);
    mCursorOver = XmlGetString(e, "cursorover", "handspot");
    mDrawMode = XmlGetInt(e, "drawmode", 0);
    mA = XmlGetFloat(e, "a", 1.0f);
    mNeedCache = XmlGetBool(e, "needcache", false);
    mImageChecked = XmlGetString(e, "imagechecked");
    mCheckedX = XmlGetInt(e, "checkedx", 0);
    mCheckedY = XmlGetInt(e, "checkedy", 0);
    mDraw2X = UIReadX(e, "draw2x");
    mDraw2Y = UIReadY(e, "draw2y");
    mDraw1X = UIReadX(e, "draw1x");
    mDraw1Y = UIReadY(e, "draw1y");
    mChecked = XmlGetBool(e, "checked", false);
    mDraw2 = XmlGetBool(e, "draw2", false);
    mCaptionOffX = XmlGetInt(e, "captionoffx", 0);
    mCaptionOffY = XmlGetInt(e, "captionoffy", 0);
    // Cleared first because ReadUIRect leaves the rectangle alone when the attribute is absent,
    // which would carry one over from an earlier Read.
    mVR = UIRect();
    ReadUIRect(e, "vr", mVR);
    mKind = kUIImage;
}

void TUIProgressBarComplete::Read(const TiXmlElement* e)
{
    TUIText::Read(e);
    ReadParts(e);
    mKind = kUIProgressBarComplete;
}

void TUIBaseSlider::Read(const TiXmlElement* e)
{
    TUIBaseBox::Read(e);
    mImage = XmlGetString(e, "image");
    mTumb = XmlGetString(e, "tumb");
    mYOffset = XmlGetInt(e, "yoffset", 0);
    mXOffset = XmlGetInt(e, "xoffset", 0);
    mValue = XmlGetFloat(e, "value", 0.0f);
    mYTumbOffset = XmlGetInt(e, "ytumboffset", 0);
    mTumbW = XmlGetInt(e, "tumbw", 0);
    mTumbH = XmlGetInt(e, "tumbh", 0);
    mKind = kUISlider;
}

// Does not call the base version, so a style changes none of the box values here.
void TUIBaseSlider::ApplyStyle(const TUIStyle& style)
{
    const auto* slider = dynamic_cast<const TUISliderStyle*>(&style);
    if (!slider)
        return;
    if (!slider->mImage.empty())
        mImage = slider->mImage;
    if (!slider->mTumb.empty())
        mTumb = slider->mTumb;
    // The numbers have no mark for "not given" and are copied as they are: a record with tumbw 20
    // gets 0 from a slider style that omits it.
    mYOffset = slider->mYOffset;
    mXOffset = slider->mXOffset;
    mYTumbOffset = slider->mYTumbOffset;
    mTumbW = slider->mTumbW;
    mTumbH = slider->mTumbH;
    mValue = slider->mValue;
}
