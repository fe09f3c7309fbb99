/*
 * Plain data records with public fields that the readers fill and the screens use directly. All of
 * them extend the box record, and the special buttons extend the ordinary one, so a search for a
 * TUIMyButton by class finds those too. The initial numbers equal the defaults the readers use for
 * absent attributes, and the two must be changed together.
 */
#pragma once
// Records of buttons and of the simple boxes, lists and tool holders that
// screens find by name.
#include "gui/ui/UIBaseBox.h"

class TUIMyButton : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;
    void ReadAttributes(TXmlAttributes* attributes) override;
    void ApplyStyle(const TUIStyle& style) override;

    std::string mImage;
    bool mDisabled = false;
    bool mVisible = true;
    // ApplyStyle replaces these four together, when the style's normal rectangle has a width other
    // than zero.
    UIRect mNormalRect, mOverRect, mDownRect, mDisabledRect;
    int mStates = 3;
    std::string mText;
    std::string mFont;
    int mDownTextOff = 2;
    bool mTextAsHint = false;
    int mHintX = 0, mHintY = 0;
    int mCaptionOffX = 0, mCaptionOffY = 0;
    UIRect mTextRect;
    float mMinAlpha = 0.0f;
    bool mCheckbox = false;
    // Zero means not given, which lets a style supply the value.
    int mVH = 0, mVW = 0;
    int mFlags = 0;
    bool mWrapped = false;
    float mScale = 1.0f;
};

class TUILockInterfButton : public TUIMyButton
{
public:
    void Read(const TiXmlElement* element) override;
};

// ReadAttributes is inherited from the button, so the fields below are filled by Read only; an
// attribute map leaves them at these defaults.
class TUIRegenerateButton2Info : public TUIMyButton
{
public:
    void Read(const TiXmlElement* element) override;

    int mOffX = 0, mOffY = 0;
    float mTime1 = 5.0f;
    float mTime2 = 30.0f;
};

class TRegenerateVideoButton2Info : public TUIMyButton
{
public:
    void Read(const TiXmlElement* element) override;

    std::string mFill, mTop, mBack, mOver2, mOver, mBlocked;
    int mOver2X = 0, mOver2Y = 0;
    int mOverX = 0, mOverY = 0;
    int mTopX = 0, mTopY = 0;
    int mBlockedX = 0, mBlockedY = 0;
    int mBackX = 0, mBackY = 0;
    float mFillAlpha = 1.0f;
};

// Has the same kind code as a bare box, so use the class, not mKind, to recognise it.
class TUIBackBox : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;
    std::string mImage;
};

class TUITaskBox : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;
    std::string mFont;
};

class TUIHintBox : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;
    int mTx = 0, mTy = 0;
    std::string mFont;
};

class TUIListBox : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;
    int mRows = 0, mCols = 0, mTx = 0, mTy = 0;
    float mTime = 1.0f;
    std::string mFont;
};

// Styles reach only the inherited fields, as ApplyStyle is not overridden here.
class TUIToolHolder : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;
    int mSlotCount = 0, mOffY = 0, mCellW = 0, mCellH = 0, mMaxY = 0;
    UIRect mActiveBox;
    float mUpTime = 0.25f;
    float mHideTime = 1.5f;
    std::string mFont;
};
