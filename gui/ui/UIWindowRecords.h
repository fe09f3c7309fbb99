#pragma once
// Records of windows built from a UI file ("window" objects), fly windows,
// tutorial steps with their pointing arrows, and the tutorial window boxes.
#include "gui/ui/UIBaseBox.h"

#include <vector>

class TUIClassicWindow : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;

    std::string mImage;
    bool mFade = false;
    float mAlphaTime = 0.0f;
};

class TUIFlyWindow : public TUIClassicWindow
{
public:
    void Read(const TiXmlElement* element) override;

    int mX1 = 0, mY1 = 0, mX2 = 0, mY2 = 0;
    // Resting place; -1 means the middle of the layout.
    int mFlyX = -1, mFlyY = -1;
    float mTime = 0.0f;
    float mStay = 0.0f;
    std::string mFlyInSound = "flywindow";
    std::string mFlyOutSound = "flywindow";
};

struct TUITutorialArrow
{
    void Read(const TiXmlElement* element);

    int mX = 0, mY = 0;
    int mCX = -1, mCY = -1;
    int mA = 0;
    float mScale = 1.0f;
    float mScaleMin = -1.0f, mScaleMax = -1.0f, mScaleTime = 0.2f;
    float mAlphaMin = -1.0f, mAlphaMax = -1.0f, mAlphaTime = 0.2f;
    std::string mImage;
};

class TUITutorial : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;

    std::string mStateStr;
    std::string mText1, mText2;
    bool mClickToContinue = true;
    bool mShowSkipBtn = true;
    bool mFinalize = false;
    bool mHideFast = false;
    bool mScale = false;
    std::vector<TUITutorialArrow> mArrows;
};

class TUITutorialWindow : public TUIBaseBox
{
public:
    void Read(const TiXmlElement* element) override;

    int mX1 = 0, mY1 = 0, mW1 = 0, mH1 = 0;
    int mX2 = 0, mY2 = 0, mW2 = 0, mH2 = 0;
    int mFs1 = 0, mFs2 = 0;
    std::string mFont;
};
