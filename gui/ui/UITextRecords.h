/*
 * Declares data records whose public fields are filled by Read and partly overridden by
 * ApplyStyle. The caption fields live in TUIText, which the image, edit and progress bar records
 * extend, while the slider extends TUIBaseBox directly. Records that do not override ApplyStyle
 * use the TUIText version, which touches none of the fields they add.
 */
#pragma once
// Records of the text-drawing and value widgets: plain texts, image texts,
// selectable texts, edit boxes, images, progress bars and sliders.
#include "gui/ui/UIBaseBox.h"

class TUIText : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;
    void ApplyStyle(const TUIStyle& style) override;

    std::string mFont;
    int mFlags = 0;
    std::string mText;
    bool mDoFinger = false;
    // Kept beside mFlags because ApplyStyle merges the two by opposite rules.
    int mTextFlags = 0;
    UIRect mTextRect;
};

class TUIImageText : public TUIText
{
public:
    void Read(const TiXmlElement* element) override;
    void ApplyStyle(const TUIStyle& style) override;

    bool mWrapped = false;
    ColorRGBA mOverColor, mSelectedColor;
};

// A player entry of the select-user window.
class TUITextSelected : public TUIImageText
{
public:
    void Read(const TiXmlElement* element) override;
    void ApplyStyle(const TUIStyle& style) override;

    // mItemTextColor has no attribute; Read copies it from mColor.
    ColorRGBA mItemOverColor, mItemBackColor, mItemSelectedColor, mItemTextColor, mItemFrameColor;
};

class TUIEdit : public TUIText
{
public:
    void Read(const TiXmlElement* element) override;

    ColorRGBA mBackColor, mOutlineColor, mTextColor, mHiliteColor, mHiliteTextColor;
    bool mDrawOutline = true;
};

class TUIMyImage : public TUIText
{
public:
    void Read(const TiXmlElement* element) override;

    std::string mImage, mImageChecked, mImage2;
    int mDrawMode = 0;
    bool mImageDoFinger = false;
    // Empty until Read, which stores "handspot" when the element names no cursor.
    std::string mCursorOver;
    float mA = 1.0f;
    bool mNeedCache = false;
    int mCheckedX = 0, mCheckedY = 0;
    bool mChecked = false;
    bool mDraw2 = false;
    int mDraw2X = 0, mDraw2Y = 0;
    int mDraw1X = 0, mDraw1Y = 0;
    int mCaptionOffX = 0, mCaptionOffY = 0;
    UIRect mVR;
};

// textrect is held twice, in mTextRect from TUIText and in mCaptionRect from the bar parts; a text
// style can replace the first but not the second.
class TUIProgressBarComplete : public TUIText, public UIProgressBarParts
{
public:
    void Read(const TiXmlElement* element) override;
};

class TUIBaseSlider : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;
    void ApplyStyle(const TUIStyle& style) override;

    std::string mImage, mTumb;
    int mYOffset = 0, mXOffset = 0, mYTumbOffset = 0, mTumbW = 0, mTumbH = 0;
    float mValue = 0.0f;
};
