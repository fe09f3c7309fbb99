/*
 * Reads button, box, list and tool holder records from their XML elements. Each reader first calls
 * its base class for the shared attributes, then adds its own with a default for absent ones. A
 * kind code is stored last, since the base reader has already written its own. Plain buttons can
 * also be filled from an attribute map, and ApplyStyle then merges a button style into what was
 * read.
 */
#include "gui/ui/UIButtonRecords.h"

#include "engine/files/Log.h"

void TUIMyButton::Read(const TiXmlElement* e)
{
    TUIBaseBox::Read(e);
    mImage = XmlGetString(e, "image");
    mDisabled = XmlGetBool(e, "disabled", false);
    mVisible = XmlGetBool(e, "visible", true);
    UIRect& n = mNormalRect;
    // With a "normalrect" the states are separate areas of the picture and their number is derived
    // from them; the "states" attribute is read only without it.
    if (XmlGetRect(e, "normalrect", n.x, n.y, n.w, n.h, ".")) {
        ReadUIRect(e, "overrect", mOverRect);
        ReadUIRect(e, "downrect", mDownRect);
        ReadUIRect(e, "disabledrect", mDisabledRect);
        // The width of the disabled rectangle decides: 40 gives four states, -1 gives three.
        mStates = mDisabledRect.w >= 0 ? 4 : 3;
    } else {
        mStates = XmlGetInt(e, "states", 3);
    }
    mText = XmlGetString(e, "text");
    mFont = XmlGetString(e, "font");
    mDownTextOff = XmlGetInt(e, "downtextoff", 2);
    mCheckbox = XmlGetBool(e, "checkbox", false);
    ReadUIRect(e, "textrect", mTextRect);
    mTextAsHint = XmlGetBool(e, "textashint", false);
    mHintX = XmlGetInt(e, "hintx", 0);
    mHintY = XmlGetInt(e, "hinty", 0);
    mCaptionOffX = XmlGetInt(e, "captionoffx", 0);
    mCaptionOffY = XmlGetInt(e, "captionoffy", 0);
    mMinAlpha = XmlGetFloat(e, "minalpha", 0.0f);
    mVH = XmlGetInt(e, "vh", 0);
    mVW = XmlGetInt(e, "vw", 0);
    mFlags = XmlGetInt(e, "flags", 0);
    mWrapped = XmlGetBool(e, "wrapped", false);
    // The current scale is the default here, so an absent attribute leaves it alone.
    mScale = XmlGetFloat(e, "scale", mScale);
    mKind = kUIButton;
}

void TUIMyButton::ReadAttributes(TXmlAttributes* a)
{
    // Tested here as well as in the base method, because the lines below use the pointer
    // themselves.
    if (!a)
        return;
    TUIBaseBox::ReadAttributes(a);
    mImage = a->Get("image");
    mDisabled = a->GetBool("disabled", false);
    mVisible = a->GetBool("visible", true);
    // Answers whether the rectangle was read. Only the result for "normalrect" is used; the other
    // rectangles are optional.
    const auto rect = [a](const char* name, UIRect& r) { return a->GetRect(name, r.x, r.y, r.w, r.h, "."); };
    if (rect("normalrect", mNormalRect)) {
        rect("overrect", mOverRect);
        rect("downrect", mDownRect);
        rect("disabledrect", mDisabledRect);
        mStates = mDisabledRect.w >= 0 ? 4 : 3;
    } else {
        mStates = a->GetInt("states", 3);
    }
    mText = a->Get("text");
    mFont = a->Get("font");
    mDownTextOff = a->GetInt("downtextoff", 2);
    mCheckbox = a->GetBool("checkbox", false);
    rect("textrect", mTextRect);
    mTextAsHint = a->GetBool("textashint", false);
    mHintX = a->GetInt("hintx", 0);
    mHintY = a->GetInt("hinty", 0);
    mCaptionOffX = a->GetInt("captionoffx", 0);
    mCaptionOffY = a->GetInt("captionoffy", 0);
    mMinAlpha = a->GetFloat("minalpha", 0.0f);
    mVH = a->GetInt("vh", 0);
    mVW = a->GetInt("vw", 0);
    mFlags = a->GetInt("flags", 0);
    mWrapped = a->GetBool("wrapped", false);
    mScale = a->GetFloat("scale", mScale);
    mKind = kUIButton;
}

void TUIMyButton::ApplyStyle(const TUIStyle& style)
{
    // The shared values are applied before the class of the style is known, so a style of another
    // class still changes size, alignment, colour and sounds.
    TUIBaseBox::ApplyStyle(style);
    const auto* button = dynamic_cast<const TUIButtonStyle*>(&style);
    if (!button) {
        TLog::Instance()->Printf("TUIMyButton  wrong style conversion");
        return;
    }
    // For the font and image an empty string means that the style has no opinion, and the record's
    // value stays.
    if (!button->mFont.empty())
        mFont = button->mFont;
    mDownTextOff = button->mDownTextOff;
    if (!button->mImage.empty())
        mImage = button->mImage;
    // The four rectangles are replaced as a set or not at all, so areas from the record and from
    // the style do not mix. The width of the normal one is the switch.
    if (button->mNormalRect.w != 0) {
        mNormalRect = button->mNormalRect;
        mOverRect = button->mOverRect;
        mDownRect = button->mDownRect;
        mDisabledRect = button->mDisabledRect;
    }
    // Taken without a test, like the text offset, alpha, flags and scale: these replace whatever
    // the record had read.
    mStates = button->mStates;
    // A zero offset in the style counts as not given, so a style cannot reset an offset to 0.
    if (button->mCaptionOffX != 0)
        mCaptionOffX = button->mCaptionOffX;
    if (button->mCaptionOffY != 0)
        mCaptionOffY = button->mCaptionOffY;
    mMinAlpha = button->mMinAlpha;
    // For these two the record wins: the style's number is used only where the record has 0.
    if (mVH == 0)
        mVH = button->mVH;
    if (mVW == 0)
        mVW = button->mVW;
    mCheckbox = button->mCheckbox;
    mFlags = button->mFlags;
    mWrapped = button->mWrapped;
    mScale = button->mScale;
}

void TUILockInterfButton::Read(const TiXmlElement* e)
{
    TUIMyButton::Read(e);
    // The kind code is the only difference from a plain button, and must follow the base call,
    // which stores kUIButton.
    mKind = kUILockInterfButton;
}

void TUIRegenerateButton2Info::Read(const TiXmlElement* e)
{
    TUIMyButton::Read(e);
    mOffX = XmlGetInt(e, "offx", 0);
    mOffY = XmlGetInt(e, "offy", 0);
    mTime1 = XmlGetFloat(e, "time1", 5.0f);
    mTime2 = XmlGetFloat(e, "time2", 30.0f);
    mKind = kUIRegenerateButton;
}

// No kind is stored, so these records keep kUIButton and can be told from plain buttons only by
// their class.
void TRegenerateVideoButton2Info::Read(const TiXmlElement* e)
{
    TUIMyButton::Read(e);
    mFill = XmlGetString(e, "fill");
    mTop = XmlGetString(e, "top");
    mBack = XmlGetString(e, "back");
    mOver2 = XmlGetString(e, "over2");
    mOver = XmlGetString(e, "over");
    mBlocked = XmlGetString(e, "blocked");
    mOver2X = UIReadX(e, "over2x");
    mOver2Y = UIReadY(e, "over2y");
    mOverX = UIReadX(e, "overx");
    mOverY = UIReadY(e, "overy");
    mTopX = UIReadX(e, "topx");
    mTopY = UIReadY(e, "topy");
    // The back offsets are read as plain integers, while the other positions here go through the
    // design-size rule and may be fractions.
    mBackX = XmlGetInt(e, "backx", 0);
    mBackY = XmlGetInt(e, "backy", 0);
    mBlockedX = UIReadX(e, "blockedx");
    mBlockedY = UIReadY(e, "blockedy");
    mFillAlpha = XmlGetFloat(e, "fillalpha", 1.0f);
}

// This record and the task and hint boxes keep the kUIBox code from the base reader.
void TUIBackBox::Read(const TiXmlElement* e)
{
    TUIBaseBox::Read(e);
    mImage = XmlGetString(e, "image");
}

void TUITaskBox::Read(const TiXmlElement* e)
{
    TUIBaseBox::Read(e);
    mFont = XmlGetString(e, "font");
}

void TUIHintBox::Read(const TiXmlElement* e)
{
    TUIBaseBox::Read(e);
    mTx = XmlGetInt(e, "tx", 0);
    mTy = XmlGetInt(e, "ty", 0);
    mFont = XmlGetString(e, "font");
}

void TUIListBox::Read(const TiXmlElement* e)
{
    TUIBaseBox::Read(e);
    mRows = XmlGetInt(e, "rows", 0);
    mCols = XmlGetInt(e, "cols", 0);
    mTx = XmlGetInt(e, "tx", 0);
    mTy = XmlGetInt(e, "ty", 0);
    mTime = XmlGetFloat(e, "time", 1.0f);
    mFont = XmlGetString(e, "font");
    mKind = kUIListBox;
}

// The cell sizes and offsets are plain integers; only the inherited rectangle may be given in
// fractions of the design size.
void TUIToolHolder::Read(const TiXmlElement* e)
{
    TUIBaseBox::Read(e);
    mSlotCount = XmlGetInt(e, "slotcount", 0);
    mOffY = XmlGetInt(e, "offy", 0);
    mCellW = XmlGetInt(e, "cellw", 0);
    mCellH = XmlGetInt(e, "cellh", 0);
    mMaxY = XmlGetInt(e, "maxy", 0);
    ReadUIRect(e, "activebox", mActiveBox);
    mUpTime = XmlGetFloat(e, "uptime", 0.25f);
    mHideTime = XmlGetFloat(e, "hidetime", 1.5f);
    mFont = XmlGetString(e, "font");
    mKind = kUIToolHolder;
}
