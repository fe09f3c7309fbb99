#pragma once
// Named bundles of values that UI description objects take over through
// their "style" attribute.
#include "engine/draw/Color.h"

#include <climits>
#include <string>

class TiXmlElement;

// A description's positions and sizes lie within this many design units of
// the origin, so its edges and a few of them added up stay within int.
constexpr int kMaxUICoordinate = 1 << 20;

inline int UICoordinate(int value)
{
    return value < -kMaxUICoordinate ? -kMaxUICoordinate : value > kMaxUICoordinate ? kMaxUICoordinate : value;
}

struct UIRect
{
    int x = 0, y = 0, w = 0, h = 0;
};

// A colour whose four components are all 0 counts as not set.
inline bool ColorIsSet(const ColorRGBA& c)
{
    return c.r != 0.0f || c.g != 0.0f || c.b != 0.0f || c.a != 0.0f;
}

class TUIStyle
{
public:
    static constexpr int kNotSet = INT_MAX;

    virtual ~TUIStyle() = default;
    virtual void Read(const TiXmlElement* element);

    int mW = kNotSet, mH = kNotSet;
    int mVAlign = kNotSet, mHAlign = kNotSet;
    ColorRGBA mColor;
    std::string mFont;
    int mFlags = 0;
    bool mDoFinger = false;
    std::string mSoundMouseEnter, mSoundMouseLeave, mSoundMouseDown;
    bool mAsCenter = false;
};

class TUITextStyle : public TUIStyle
{
public:
    void Read(const TiXmlElement* element) override;

    bool mWrapped = false;
    ColorRGBA mOverColor, mSelectedColor;
    int mTextFlags = 0;
    UIRect mTextRect;
};

class TUIButtonStyle : public TUIStyle
{
public:
    void Read(const TiXmlElement* element) override;

    std::string mImage;
    UIRect mNormalRect, mOverRect, mDownRect, mDisabledRect;
    int mDownTextOff = 2;
    int mCaptionOffX = 0, mCaptionOffY = 0;
    float mMinAlpha = 0.0f;
    int mStates = 3;
    UIRect mTextRect;
    int mVW = 0, mVH = 0;
    bool mCheckbox = false;
    bool mWrapped = false;
    float mScale = 1.0f;
};

class TUISliderStyle : public TUIStyle
{
public:
    void Read(const TiXmlElement* element) override;

    std::string mImage, mTumb;
    int mYOffset = 0, mXOffset = 0, mYTumbOffset = 0, mTumbW = 0, mTumbH = 0;
    float mValue = 0.0f;
};

// A progress bar's own attributes, read alike by its style and its record.
struct UIProgressBarParts
{
    // Reads every attribute below; a missing number keeps its value.
    void ReadParts(const TiXmlElement* element);

    UIRect mBoxStart, mBoxEnd, mBoxFill;
    int mMiddleWidth = 0;
    float mMax = 1.0f;
    int mBackOffX = 0, mBackOffY = 0;
    bool mDrawText = true;
    std::string mBack, mTumb, mComplete, mSound;
    int mCaptionOffX = 0, mCaptionOffY = 0;
    // "textrect" and "flags": where and how the caption is drawn.
    UIRect mCaptionRect;
    int mCaptionFlags = 0;
};

class TUIProgressBarCompleteStyle : public TUIStyle, public UIProgressBarParts
{
public:
    void Read(const TiXmlElement* element) override;
};

// Styles of the player list in the select-user window.
class TUISelectedTextStyle : public TUIStyle
{
public:
    void Read(const TiXmlElement* element) override;

    ColorRGBA mOverColor, mBackColor, mSelectedColor, mTextColor, mFrameColor;
};

// Reads a dot-separated rectangle attribute into rect; an absent or
// incomplete value leaves it as it was.
void ReadUIRect(const TiXmlElement* element, const char* name, UIRect& rect);
