/*
 * Turns window and tutorial elements into records. The classic window, fly window and tutorial
 * step load the common box values first, add their own and set mKind at the end, so that the most
 * derived kind stays. A tutorial step holds its arrows by value and loads one from each arrow
 * child, in the order XmlGetChildren delivers them.
 */
#include "gui/ui/UIWindowRecords.h"

void TUIClassicWindow::Read(const TiXmlElement* e)
{
    TUIBaseBox::Read(e);
    mFade = XmlGetBool(e, "fade", false);
    mImage = XmlGetString(e, "image");
    mAlphaTime = XmlGetFloat(e, "alphatime", 0.0f);
    mKind = kUIClassicWindow;
}

void TUIFlyWindow::Read(const TiXmlElement* e)
{
    TUIClassicWindow::Read(e);
    mX1 = UIReadX(e, "x1");
    mY1 = UIReadY(e, "y1");
    mX2 = UIReadX(e, "x2");
    mY2 = UIReadY(e, "y2");
    // The fallback -1 stands for the middle, so a window that really asks for -1 is centred as
    // well.
    mFlyX = UIReadX(e, "x", -1);
    mFlyY = UIReadY(e, "y", -1);
    mTime = XmlGetFloat(e, "time", 0.0f);
    mStay = XmlGetFloat(e, "stay", 0.0f);
    // The present value is the fallback, so a fresh record without the attribute keeps
    // "flywindow".
    mFlyInSound = XmlGetString(e, "flyinsound", mFlyInSound);
    mFlyOutSound = XmlGetString(e, "flyoutsound", mFlyOutSound);
    mKind = kUIFlyWindow;
}

void TUITutorialArrow::Read(const TiXmlElement* e)
{
    mX = UIReadX(e, "x");
    mY = UIReadY(e, "y");
    // An absent cx or cy gives 0, not the -1 the fields start with; the values below keep their
    // initial value instead.
    mCX = XmlGetInt(e, "cx", 0);
    mCY = XmlGetInt(e, "cy", 0);
    mA = XmlGetInt(e, "a", mA);
    mScale = XmlGetFloat(e, "scale", mScale);
    mScaleMin = XmlGetFloat(e, "scalemin", mScaleMin);
    mScaleMax = XmlGetFloat(e, "scalemax", mScaleMax);
    mScaleTime = XmlGetFloat(e, "scaletime", mScaleTime);
    mAlphaMin = XmlGetFloat(e, "alphamin", mAlphaMin);
    mAlphaMax = XmlGetFloat(e, "alphamax", mAlphaMax);
    mAlphaTime = XmlGetFloat(e, "alphatime", mAlphaTime);
    mImage = XmlGetString(e, "image", mImage);
}

void TUITutorial::Read(const TiXmlElement* e)
{
    TUIBaseBox::Read(e);
    mStateStr = XmlGetString(e, "statestr");
    mText1 = XmlGetString(e, "text1");
    mText2 = XmlGetString(e, "text2");
    mClickToContinue = XmlGetBool(e, "clicktocontinue", true);
    mShowSkipBtn = XmlGetBool(e, "showskipbtn", true);
    mFinalize = XmlGetBool(e, "finalize", false);
    mHideFast = XmlGetBool(e, "hide_fast", false);
    mScale = XmlGetBool(e, "scale", false);
    std::vector<TiXmlElement*> arrows;
    XmlGetChildren(e, "arrow", arrows);
    // Replaces old arrows with fresh ones, so a second Read neither piles arrows up nor lets an
    // old arrow's values serve as fallbacks. After three arrows, an element with one leaves one.
    mArrows.assign(arrows.size(), TUITutorialArrow());
    for (size_t i = 0; i < arrows.size(); ++i)
        mArrows[i].Read(arrows[i]);
    mKind = kUITutorial;
}

// Reads only its own attributes; the base values keep their defaults.
void TUITutorialWindow::Read(const TiXmlElement* e)
{
    mX1 = XmlGetInt(e, "x1", 0);
    mY1 = XmlGetInt(e, "y1", 0);
    mW1 = XmlGetInt(e, "w1", 0);
    mH1 = XmlGetInt(e, "h1", 0);
    mX2 = XmlGetInt(e, "x2", 0);
    mY2 = XmlGetInt(e, "y2", 0);
    mW2 = XmlGetInt(e, "w2", 0);
    mH2 = XmlGetInt(e, "h2", 0);
    mFont = XmlGetString(e, "font");
    mFs1 = XmlGetInt(e, "fs1", 0);
    mFs2 = XmlGetInt(e, "fs2", 0);
    mKind = kUITutorialWindow;
}
