/*
 * Checks how UI elements written in XML become typed records. A holder parses the elements, makes
 * a record by the type attribute, applies the named style and finds records by name. Most rules
 * are rows of one table, each a piece of XML with a function that checks the record named "o", and
 * a single test runs them all. The other tests cover reading from an attribute map, the order and
 * lookup of records, the holder for selectable texts, and the global holder whose styles other
 * holders fall back to. That global holder is shared state, so the test that fills it empties it
 * again.
 */
#include "gui/ui/UIButtonRecords.h"
#include "gui/ui/UIInfoHolder.h"
#include "gui/ui/UITextRecords.h"
#include "gui/ui/UIWindowRecords.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>

namespace {

// A holder loaded from inline XML.
class Holder
{
public:
    // The flag chooses the holder class that also knows the type textselectuser. A parse error is
    // recorded with EXPECT because gtest's fatal checks can't be used in a constructor, so loading
    // goes on after it.
    explicit Holder(const std::string& xml, bool selectUser = false)
    {
        mDoc.Parse(xml.c_str());
        EXPECT_FALSE(mDoc.Error()) << xml;
        if (selectUser)
            mHolder = std::make_unique<TUIInfoHolderSelectUser>();
        else
            mHolder = std::make_unique<TUIInfoHolder>();
        mHolder->Load(mDoc.RootElement());
    }
    TUIInfoHolder& operator*() { return *mHolder; }
    TUIInfoHolder* operator->() { return mHolder.get(); }

private:
    // Declared before the holder, so the parsed document outlives the records made from it.
    TiXmlDocument mDoc;
    std::unique_ptr<TUIInfoHolder> mHolder;
};

// Exact comparison of floats works here because the expected channels are all 0 or 1, which 0 and
// 255 turn into without rounding.
bool SameColor(const ColorRGBA& c, float r, float g, float b, float a)
{
    return c.r == r && c.g == g && c.b == b && c.a == a;
}

struct RecordCase {
    const char* what;
    const char* xml;  // inside <ui>...</ui>; the object to check is named "o"
    std::function<void(TUIBaseBox&)> check;
};

// Throws instead of using a gtest assertion because it must return a reference. The test catches
// the exception and reports it under the row's name, and the next row still runs.
template <class T>
T& As(TUIBaseBox& record)
{
    auto* typed = dynamic_cast<T*>(&record);
    if (!typed)
        throw std::runtime_error("record of another class");
    return *typed;
}

// The lambdas get the base record and go through As for the fields of a derived class. New rows
// can stand anywhere, as each is loaded into a holder of its own.
const RecordCase kCases[] = {
    {"fractions of the design size", "<object name='o' x='0.25' y='0.5' w='1.25' h='-0.1'/>",
     [](TUIBaseBox& r) {
         // Values with a decimal point are fractions of the 1366 x 768 design, rounded: 0.25 *
         // 1366 = 341.5 gives 342.
         EXPECT_EQ(r.mX, 342);
         EXPECT_EQ(r.mY, 384);
         // The whole part of a fraction does not count: 1.25 gives the same 342 as 0.25, not 1708.
         // The sign does: -0.1 * 768 = -76.8 gives -77.
         EXPECT_EQ(r.mW, 342);
         EXPECT_EQ(r.mH, -77);
         EXPECT_EQ(r.mKind, kUIBox);
     }},
    {"pixels and integer expressions", "<object name='o' type='rect' x='100' y='100+20' w='0.0' h='50-8'/>",
     [](TUIBaseBox& r) {
         // Without a decimal point the value is in pixels and may be a sum or a difference, as in
         // 100+20 = 120.
         EXPECT_EQ(r.mX, 100);
         EXPECT_EQ(r.mY, 120);
         EXPECT_EQ(r.mW, 0);
         EXPECT_EQ(r.mH, 42);
     }},
    {"rect wins over x y w h", "<object name='o' rect='10.20.300.40' x='5' w='6'/>",
     [](TUIBaseBox& r) {
         // The order in rect is x, y, width, height. Once it is complete, the separate x and w are
         // ignored.
         EXPECT_EQ(r.mX, 10);
         EXPECT_EQ(r.mY, 20);
         EXPECT_EQ(r.mW, 300);
         EXPECT_EQ(r.mH, 40);
     }},
    {"incomplete rect falls back", "<object name='o' rect='10.20.300' x='5' y='6'/>",
     [](TUIBaseBox& r) {
         // Three numbers are not a rect, so x and y come from their own attributes and the missing
         // w is 0.
         EXPECT_EQ(r.mX, 5);
         EXPECT_EQ(r.mY, 6);
         EXPECT_EQ(r.mW, 0);
     }},
    {"rect holds integers only", "<object name='o' rect='0.5.0.5'/>",
     [](TUIBaseBox& r) {
         // In a rect the dot separates numbers: this is 0, 5, 0, 5 and not two fractions of 0.5.
         EXPECT_EQ(r.mX, 0);
         EXPECT_EQ(r.mY, 5);
         EXPECT_EQ(r.mH, 5);
     }},
    {"defaults", "<object name='o'/>",
     [](TUIBaseBox& r) {
         EXPECT_EQ(r.mSoundMouseEnter, "btnmouseenter");
         EXPECT_EQ(r.mSoundMouseDown, "btnmousedown");
         EXPECT_EQ(r.mSoundMouseLeave, "");
         EXPECT_TRUE(r.mCreate);
         EXPECT_TRUE(r.mAllowMouseReaction);
         // -1 stands for an alignment that was not given, since 0 is a real value that a style can
         // set.
         EXPECT_EQ(r.mVAlign, -1);
         EXPECT_EQ(r.mHAlign, -1);
         EXPECT_FALSE(r.mAsCenter);
         EXPECT_TRUE(SameColor(r.mColor, 0, 0, 0, 0));
     }},
    {"base attributes", "<object name='o' id='7' param='http://x' float_param='2.5' soundmouseenter='' "
                        "create='true' allowmousereaction='0' valign='2' points='1,2;3,4' color='255.0.0.255' "
                        "ascenter='1'/>",
     [](TUIBaseBox& r) {
         EXPECT_EQ(r.mId, 7);
         EXPECT_EQ(r.mParam, "http://x");
         EXPECT_FLOAT_EQ(r.mFloatParam, 2.5f);
         // An attribute that is present but empty replaces the default sound, which is how a
         // record is made silent.
         EXPECT_EQ(r.mSoundMouseEnter, "");
         EXPECT_TRUE(r.mCreate);
         EXPECT_FALSE(r.mAllowMouseReaction);
         EXPECT_EQ(r.mVAlign, 2);
         ASSERT_EQ(r.mPoints.size(), 2u);
         EXPECT_EQ(r.mPoints[1].x, 3);
         // Colour channels are written from 0 to 255 and kept from 0 to 1.
         EXPECT_TRUE(SameColor(r.mColor, 1, 0, 0, 1));
         EXPECT_TRUE(r.mAsCenter);
         // The raw text of the attributes stays with the record as well.
         EXPECT_EQ(r.mAttributes.attributes.at("param"), "http://x");
     }},
    {"text flags read twice", "<object name='o' type='text' flags='3' font='big' text='key' textrect='1.2.3.4'/>",
     [](TUIBaseBox& r) {
         auto& t = As<TUIText>(r);
         EXPECT_EQ(t.mKind, kUIText);
         // The one attribute fills both fields. They can part later, when a style changes
         // mTextFlags and leaves mFlags alone.
         EXPECT_EQ(t.mFlags, 3);
         EXPECT_EQ(t.mTextFlags, 3);
         EXPECT_EQ(t.mFont, "big");
         EXPECT_EQ(t.mText, "key");
         EXPECT_EQ(t.mTextRect.h, 4);
     }},
    {"image text colours default to its colour", "<object name='o' type='imagetext' color='0.255.0.255'/>",
     [](TUIBaseBox& r) {
         auto& t = As<TUIImageText>(r);
         EXPECT_EQ(t.mKind, kUIImageText);
         // With no colours of their own, the hovered and selected states take the value of color.
         EXPECT_TRUE(SameColor(t.mOverColor, 0, 1, 0, 1));
         EXPECT_TRUE(SameColor(t.mSelectedColor, 0, 1, 0, 1));
         EXPECT_FALSE(t.mWrapped);
     }},
    {"edit box", "<object name='o' type='edit' color='0.0.255.255' backcolor='1.2.3.255'/>",
     [](TUIBaseBox& r) {
         auto& e = As<TUIEdit>(r);
         EXPECT_EQ(e.mKind, kUIEdit);
         EXPECT_TRUE(e.mDrawOutline);
         EXPECT_TRUE(SameColor(e.mTextColor, 0, 0, 1, 1));
         // The backcolor given in the XML does not become the outline's colour, which stays unset.
         EXPECT_TRUE(SameColor(e.mOutlineColor, 0, 0, 0, 0));
     }},
    {"image", "<object name='o' type='image' image='pic' draw1x='0.5' draw2y='0.5'/>",
     [](TUIBaseBox& r) {
         auto& i = As<TUIMyImage>(r);
         EXPECT_EQ(i.mKind, kUIImage);
         EXPECT_EQ(i.mImage, "pic");
         EXPECT_EQ(i.mCursorOver, "handspot");
         EXPECT_FLOAT_EQ(i.mA, 1.0f);
         // Fractions of x are taken from the width and those of y from the height: 0.5 is 683
         // across and 384 down.
         EXPECT_EQ(i.mDraw1X, 683);
         EXPECT_EQ(i.mDraw2Y, 384);
     }},
    {"progress bar", "<object name='o' type='progressbarcomplete' flags='2' textrect='1.1.5.5' boxfill='1.2.3.4'/>",
     [](TUIBaseBox& r) {
         auto& p = As<TUIProgressBarComplete>(r);
         EXPECT_EQ(p.mKind, kUIProgressBarComplete);
         EXPECT_FLOAT_EQ(p.mMax, 1.0f);
         EXPECT_TRUE(p.mDrawText);
         // For a progress bar, flags and textrect describe the caption, so they land in the
         // caption's fields.
         EXPECT_EQ(p.mCaptionFlags, 2);
         EXPECT_EQ(p.mCaptionRect.w, 5);
         EXPECT_EQ(p.mBoxFill.h, 4);
     }},
    {"slider", "<object name='o' type='slider' image='bar' tumb='knob' value='0.5' tumbw='9'/>",
     [](TUIBaseBox& r) {
         auto& s = As<TUIBaseSlider>(r);
         EXPECT_EQ(s.mKind, kUISlider);
         EXPECT_EQ(s.mTumb, "knob");
         EXPECT_FLOAT_EQ(s.mValue, 0.5f);
         EXPECT_EQ(s.mTumbW, 9);
     }},
    {"classic window", "<object name='o' type='window' image='back' fade='1' alphatime='0.3'/>",
     [](TUIBaseBox& r) {
         auto& w = As<TUIClassicWindow>(r);
         EXPECT_EQ(w.mKind, kUIClassicWindow);
         EXPECT_TRUE(w.mFade);
         EXPECT_FLOAT_EQ(w.mAlphaTime, 0.3f);
     }},
    {"fly window defaults", "<object name='o' type='flywindow' x1='0.5' y2='-100'/>",
     [](TUIBaseBox& r) {
         auto& w = As<TUIFlyWindow>(r);
         EXPECT_EQ(w.mKind, kUIFlyWindow);
         // An absent x leaves mFlyX at -1 while mX is 0, so code can tell "no place given" from a
         // place at 0.
         EXPECT_EQ(w.mFlyX, -1);
         EXPECT_EQ(w.mFlyY, -1);
         EXPECT_EQ(w.mX, 0);
         EXPECT_EQ(w.mX1, 683);
         EXPECT_EQ(w.mY2, -100);
         EXPECT_EQ(w.mFlyInSound, "flywindow");
         EXPECT_EQ(w.mFlyOutSound, "flywindow");
     }},
    {"fly window place", "<object name='o' type='flywindow' x='0.25' y='100'/>",
     [](TUIBaseBox& r) {
         auto& w = As<TUIFlyWindow>(r);
         // A given x goes into both fields, with the fraction already turned into pixels.
         EXPECT_EQ(w.mFlyX, 342);
         EXPECT_EQ(w.mX, 342);
         EXPECT_EQ(w.mFlyY, 100);
     }},
    {"tutorial with arrows",
     "<object name='o' type='tutorial' text1='t1'><arrow x='0.5' cx='3' scalemin='0.5'/><arrow image='a'/>"
     "<arrow y='7'/></object>",
     [](TUIBaseBox& r) {
         auto& t = As<TUITutorial>(r);
         EXPECT_EQ(t.mKind, kUITutorial);
         EXPECT_TRUE(t.mClickToContinue);
         EXPECT_TRUE(t.mShowSkipBtn);
         EXPECT_FALSE(t.mFinalize);
         // Each arrow child makes one entry, in the order of the XML.
         ASSERT_EQ(t.mArrows.size(), 3u);
         EXPECT_EQ(t.mArrows[0].mX, 683);
         EXPECT_EQ(t.mArrows[0].mCX, 3);
         EXPECT_FLOAT_EQ(t.mArrows[0].mScaleMin, 0.5f);
         EXPECT_EQ(t.mArrows[1].mImage, "a");
         EXPECT_EQ(t.mArrows[1].mCY, 0);
         // An arrow without scalemin gets -1, and one without scaletime 0.2. Values of the arrow
         // before it do not carry over.
         EXPECT_FLOAT_EQ(t.mArrows[1].mScaleMin, -1.0f);
         EXPECT_FLOAT_EQ(t.mArrows[1].mScaleTime, 0.2f);
         EXPECT_EQ(t.mArrows[2].mY, 7);
     }},
    {"tutorial window boxes", "<object name='o' type='tutorialwindow' x='9' color='255.0.0.255' w1='200' h1='50' "
                              "w2='300' h2='100' font='default' fs1='3'/>",
     [](TUIBaseBox& r) {
         auto& t = As<TUITutorialWindow>(r);
         EXPECT_EQ(t.mKind, kUITutorialWindow);
         EXPECT_EQ(t.mW1, 200);
         EXPECT_EQ(t.mH1, 50);
         EXPECT_EQ(t.mW2, 300);
         EXPECT_EQ(t.mH2, 100);
         EXPECT_EQ(t.mFs1, 3);
         // This type does not take the common x and color, even when they are written. The name is
         // still read, or FindObject could not find the record.
         EXPECT_EQ(t.mX, 0);
         EXPECT_TRUE(SameColor(t.mColor, 0, 0, 0, 0));
         EXPECT_EQ(t.mName, "o");
     }},
    {"button with four state frames", "<object name='o' type='button' states='2' normalrect='0.0.10.10' "
                                      "overrect='10.0.10.10' downrect='20.0.10.10' disabledrect='30.0.10.10'/>",
     [](TUIBaseBox& r) {
         auto& b = As<TUIMyButton>(r);
         EXPECT_EQ(b.mKind, kUIButton);
         // The number of states follows from the frames and not from the states attribute: with
         // normalrect and a usable disabledrect it is 4, though the XML says 2.
         EXPECT_EQ(b.mStates, 4);
         EXPECT_EQ(b.mDisabledRect.x, 30);
         EXPECT_TRUE(b.mVisible);
         EXPECT_EQ(b.mDownTextOff, 2);
     }},
    {"button with a negative disabled frame", "<object name='o' type='button' normalrect='0.0.10.10' "
                                              "disabledrect='30.0.-1.10'/>",
     [](TUIBaseBox& r) { EXPECT_EQ(As<TUIMyButton>(r).mStates, 3); }},
    {"button without frames", "<object name='o' type='button' overrect='1.1.1.1'/>",
     [](TUIBaseBox& r) {
         auto& b = As<TUIMyButton>(r);
         EXPECT_EQ(b.mStates, 3);
         // The other frames count only together with normalrect. Without it overrect is dropped
         // and the rectangle stays zero.
         EXPECT_EQ(b.mOverRect.x, 0);
     }},
    {"lock button kind", "<object name='o' type='lockinterfbtn'/>",
     [](TUIBaseBox& r) { EXPECT_EQ(As<TUILockInterfButton>(r).mKind, kUILockInterfButton); }},
    {"regenerate button durations", "<object name='o' type='regenerbutton2'/>",
     [](TUIBaseBox& r) {
         auto& b = As<TUIRegenerateButton2Info>(r);
         EXPECT_EQ(b.mKind, kUIRegenerateButton);
         // Without time1 and time2 the durations are 5 and 30.
         EXPECT_FLOAT_EQ(b.mTime1, 5.0f);
         EXPECT_FLOAT_EQ(b.mTime2, 30.0f);
     }},
    {"regenerate button second duration", "<object name='o' type='regenerbutton2' time1='2' time2='9'/>",
     [](TUIBaseBox& r) {
         auto& b = As<TUIRegenerateButton2Info>(r);
         EXPECT_FLOAT_EQ(b.mTime1, 2.0f);
         EXPECT_FLOAT_EQ(b.mTime2, 9.0f);
     }},
    {"video button is a plain button", "<object name='o' type='regenervideobutton2' overx='0.5' backx='0.5'/>",
     [](TUIBaseBox& r) {
         auto& b = As<TRegenerateVideoButton2Info>(r);
         // The class has fields of its own, yet its kind is that of a plain button. Code that goes
         // by mKind can't tell the two apart.
         EXPECT_EQ(b.mKind, kUIButton);
         EXPECT_EQ(b.mOverX, 683);
         // Unlike overx, backx='0.5' is not taken as a fraction of the design width and gives 0.
         EXPECT_EQ(b.mBackX, 0);
         EXPECT_FLOAT_EQ(b.mFillAlpha, 1.0f);
     }},
    {"list box", "<object name='o' type='listbox' rows='3' font='default'/>",
     [](TUIBaseBox& r) {
         auto& l = As<TUIListBox>(r);
         EXPECT_EQ(l.mKind, kUIListBox);
         EXPECT_EQ(l.mRows, 3);
         EXPECT_FLOAT_EQ(l.mTime, 1.0f);
     }},
    {"tool holder", "<object name='o' type='toolholder' activebox='1.2.3.4'/>",
     [](TUIBaseBox& r) {
         auto& t = As<TUIToolHolder>(r);
         EXPECT_EQ(t.mKind, kUIToolHolder);
         EXPECT_EQ(t.mActiveBox.w, 3);
         EXPECT_FLOAT_EQ(t.mUpTime, 0.25f);
         EXPECT_FLOAT_EQ(t.mHideTime, 1.5f);
     }},
    {"boxes keep the plain kind", "<object name='o' type='hintbox' tx='4' font='big'/>",
     [](TUIBaseBox& r) {
         auto& h = As<TUIHintBox>(r);
         // A hint box is a class of its own but reports the plain box kind, so it takes a cast to
         // recognise it.
         EXPECT_EQ(h.mKind, kUIBox);
         EXPECT_EQ(h.mTx, 4);
     }},

    // Styles.
    {"object size wins over the style's", "<style name='s' w='80' h='30'/><object name='o' w='50' style='s'/>",
     [](TUIBaseBox& r) {
         // For sizes a style fills gaps: the object's w = 50 stays, and the h it lacks comes from
         // the style.
         EXPECT_EQ(r.mW, 50);
         EXPECT_EQ(r.mH, 30);
     }},
    {"style alignment wins over the object's",
     "<style name='s' valign='0'/><object name='o' valign='1' halign='2' style='s'/>",
     [](TUIBaseBox& r) {
         // Alignment goes the other way: the style's value replaces the object's, even when it is
         // 0. The style has no halign, so the object's 2 remains.
         EXPECT_EQ(r.mVAlign, 0);
         EXPECT_EQ(r.mHAlign, 2);
     }},
    {"style without ascenter clears it", "<style name='s'/><object name='o' ascenter='1' style='s'/>",
     [](TUIBaseBox& r) { EXPECT_FALSE(r.mAsCenter); }},
    {"zero style colour is not set", "<style name='s' color='0.0.0.0'/><object name='o' color='255.0.0.255' style='s'/>",
     [](TUIBaseBox& r) { EXPECT_TRUE(SameColor(r.mColor, 1, 0, 0, 1)); }},
    {"style stands after the object", "<object name='o' style='s'/><style name='s' soundmouseleave='bye'/>",
     [](TUIBaseBox& r) { EXPECT_EQ(r.mSoundMouseLeave, "bye"); }},
    {"first style of a name wins", "<style name='s' w='1'/><style name='s' w='2'/><object name='o' style='s'/>",
     [](TUIBaseBox& r) { EXPECT_EQ(r.mW, 1); }},
    {"text style", "<style name='s' type='text' flags='5' font='big' dofinger='false' textrect='0.0.0.9'/>"
                   "<object name='o' type='text' flags='3' dofinger='1' textrect='1.1.1.1' style='s'/>",
     [](TUIBaseBox& r) {
         auto& t = As<TUIText>(r);
         // The style's flags reach mTextFlags alone, so this object ends with 3 in one field and 5
         // in the other.
         EXPECT_EQ(t.mFlags, 3);
         EXPECT_EQ(t.mTextFlags, 5);
         EXPECT_EQ(t.mFont, "big");
         // The object's dofinger and textrect hold against the style's, while the font it lacks is
         // filled in.
         EXPECT_TRUE(t.mDoFinger);
         EXPECT_EQ(t.mTextRect.x, 1);
     }},
    {"text style over colour", "<style name='s' type='text' color='0.0.255.255' wrapped='1'/>"
                               "<object name='o' type='imagetext' style='s'/>",
     [](TUIBaseBox& r) {
         auto& t = As<TUIImageText>(r);
         EXPECT_TRUE(t.mWrapped);
         // A style of type text also works on an image text, and its colour spreads to the hovered
         // state just as the object's own colour would.
         EXPECT_TRUE(SameColor(t.mOverColor, 0, 0, 1, 1));
     }},
    {"slider style replaces values", "<style name='s' type='slider' image='b'/>"
                                     "<object name='o' type='slider' value='0.7' w='9' xoffset='3' style='s'/>",
     [](TUIBaseBox& r) {
         auto& s = As<TUIBaseSlider>(r);
         // A slider style replaces the slider's own fields as a whole. It has no value or xoffset,
         // so the object's 0.7 and 3 fall back to 0. The width belongs to the base box, where the
         // object wins.
         EXPECT_FLOAT_EQ(s.mValue, 0.0f);
         EXPECT_EQ(s.mXOffset, 0);
         EXPECT_EQ(s.mImage, "b");
         EXPECT_EQ(s.mW, 9);
     }},
    {"button style", "<style name='s' type='button' vw='40' image='btn' normalrect='0.0.5.5'/>"
                     "<object name='o' type='button' vh='7' scale='2' normalrect='0.0.9.9' disabledrect='0.0.1.1' "
                     "style='s'/>",
     [](TUIBaseBox& r) {
         auto& b = As<TUIMyButton>(r);
         // The frames come from the style as a set: it has a normalrect and no disabledrect, so
         // the object's disabled frame is cleared and the count goes from 4 to 3.
         EXPECT_EQ(b.mStates, 3);
         EXPECT_EQ(b.mVW, 40);
         // vw and vh are merged one by one, so the object's 7 stays beside the style's 40. The
         // scale is replaced instead, by the default of 1.
         EXPECT_EQ(b.mVH, 7);
         EXPECT_FLOAT_EQ(b.mScale, 1.0f);
         EXPECT_EQ(b.mImage, "btn");
         EXPECT_EQ(b.mNormalRect.w, 5);
         EXPECT_EQ(b.mDisabledRect.w, 0);
     }},
    {"button style on a text changes only the base", "<style name='s' type='button' font='big' w='5'/>"
                                                      "<object name='o' type='text' style='s'/>",
     [](TUIBaseBox& r) {
         auto& t = As<TUIText>(r);
         // Fields of a style pass on only where the record's type has a use for that style: the
         // button style's font is dropped here, while its width is a base field and gets through.
         EXPECT_EQ(t.mFont, "");
         EXPECT_EQ(t.mW, 5);
     }},
    // A text placed near the int range's ends overflowed adding its height
    // to its position when drawn.
    {"positions and sizes near the int range are held",
     "<object name='o' type='text' x='2147483647' y='-2147483648' w='2147483647' h='2147483647' "
     "textrect='2147483647.0.-2147483648.5'/>",
     [](TUIBaseBox& r) {
         auto& t = As<TUIText>(r);
         // Positions and sizes are held between -1048576 and 1048576 (1 << 20), so that sums of a
         // few of them stay far inside the int range. The text rectangle has the same limits, and
         // its small height of 5 is unchanged.
         EXPECT_EQ(t.mX, 1 << 20);
         EXPECT_EQ(t.mY, -(1 << 20));
         EXPECT_EQ(t.mW, 1 << 20);
         EXPECT_EQ(t.mH, 1 << 20);
         EXPECT_EQ(t.mTextRect.x, 1 << 20);
         EXPECT_EQ(t.mTextRect.w, -(1 << 20));
         EXPECT_EQ(t.mTextRect.h, 5);
     }},
    {"a rectangle near the int range is held", "<object name='o' rect='-2147483648.7.2147483647.9'/>",
     [](TUIBaseBox& r) {
         // A value given through rect is held at the same limits as one given through x, y, w and
         // h.
         EXPECT_EQ(r.mX, -(1 << 20));
         EXPECT_EQ(r.mY, 7);
         EXPECT_EQ(r.mW, 1 << 20);
         EXPECT_EQ(r.mH, 9);
     }},
    {"a style's size is held", "<style name='s' w='2147483647' h='-2147483648'/><object name='o' style='s'/>",
     [](TUIBaseBox& r) {
         // The limit also covers sizes that reach the object from a style.
         EXPECT_EQ(r.mW, 1 << 20);
         EXPECT_EQ(r.mH, -(1 << 20));
     }},
};

// Loads each row into a fresh holder, finds "o" and runs the row's check, with the row's title in
// the trace of any failure.
TEST(UIRecords, ReadFromObjectElements)
{
    TempDataHome home;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Holder holder(std::string("<ui>") + c.xml + "</ui>");
        // The record belongs to the holder and is gone when this pass of the loop ends.
        TUIBaseBox* record = holder->FindObject("o");
        // A fatal check leaves the whole test, so rows after a missing record don't run. A wrong
        // class, which arrives as an exception, costs just its own row.
        ASSERT_NE(record, nullptr);
        try {
            c.check(*record);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Reading from an attribute map follows rules that differ from those for an XML element, and this
// test pins the differences.
TEST(UIRecords, ReadFromAnAttributeMap)
{
    TempDataHome home;
    TiXmlDocument doc;
    doc.Parse("<o x='0.5' btnmouseenter='in' normalrect='0.0.1.1' states='2'/>");
    TXmlAttributes map;
    map.Load(doc.RootElement());
    TUILockInterfButton button;
    button.ReadAttributes(&map);
    // From an element the same class reports kUILockInterfButton, but here it gets the plain
    // button kind.
    EXPECT_EQ(button.mKind, kUIButton);
    EXPECT_EQ(button.mX, 683);
    // The attribute is btnmouseenter here, where elements use soundmouseenter. A sound that is
    // absent becomes empty instead of taking the default "btnmousedown".
    EXPECT_EQ(button.mSoundMouseEnter, "in");
    EXPECT_EQ(button.mSoundMouseDown, "");
    // A normalrect alone makes four states here, whatever the states attribute says.
    EXPECT_EQ(button.mStates, 4);
    TUIText text;
    text.ReadAttributes(&map);
    // Reading a map does not give a text its own kind: it keeps that of the base box.
    EXPECT_EQ(text.mKind, kUIBox);
    // A null map is allowed and must not crash.
    text.ReadAttributes(nullptr);
}

TEST(UIInfoHolder, KeepsRecordsInOrderAndFindsTheFirst)
{
    TempDataHome home;
    Holder holder(
        "<ui><object name='a' id='1'/><object name='a' id='2' extra='x'/><object name='u' type='unknown'/>"
        "<object name='t' type='textselectuser'/></ui>");
    // Both records named "a" are kept. The unknown type makes none, and neither does
    // textselectuser, which this plain holder doesn't know.
    ASSERT_EQ(holder->mRecords.size(), 2u);
    EXPECT_EQ(holder->FindObject("a")->mId, 1);
    // For a repeated name the two lookups disagree: FindObject gives the first record, while the
    // attribute set is that of the second element, the one with "extra".
    EXPECT_EQ(holder->mAttributeSets.at("a")->attributes.count("extra"), 1u);
    EXPECT_EQ(holder->FindObject("u"), nullptr);
    EXPECT_EQ(holder->FindObject("t"), nullptr);
    // Names are matched by case.
    EXPECT_EQ(holder->FindObject("A"), nullptr);
    // Loading null changes nothing, so the records already there stay.
    holder->Load(nullptr);
    EXPECT_EQ(holder->mRecords.size(), 2u);
}

TEST(UIInfoHolder, SelectUserHolderKnowsSelectableTexts)
{
    TempDataHome home;
    Holder holder(
        "<ui><style name='s' type='textselectuser' overcolor='0.255.0.255' backcolor='0.0.0.0'/>"
        "<object name='t' type='textselectuser' color='255.0.0.255' style='s'/>"
        "<object name='n' type='textselectuser' color='255.0.0.255'/></ui>",
        true);
    auto* t = holder->Find<TUITextSelected>("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mKind, kUITextSelected);
    // The item colours are apart from the inherited text colours: the hovered one comes from the
    // style's overcolor, the text one from the object's color.
    EXPECT_TRUE(SameColor(t->mItemOverColor, 0, 1, 0, 1));
    EXPECT_TRUE(SameColor(t->mItemBackColor, 0, 0, 0, 0));
    EXPECT_TRUE(SameColor(t->mItemTextColor, 1, 0, 0, 1));
    auto* n = holder->Find<TUITextSelected>("n");
    ASSERT_NE(n, nullptr);
    // Without a style the item's hovered colour stays unset, even though the inherited mOverColor
    // has taken the object's color.
    EXPECT_TRUE(SameColor(n->mItemOverColor, 0, 0, 0, 0));
    EXPECT_TRUE(SameColor(n->mOverColor, 1, 0, 0, 1));
}

TEST(UIInfoHolder, WindowHoldersFallBackToGlobalStyles)
{
    TempDataHome home;
    TiXmlDocument global;
    global.Parse("<ui><style name='g' w='11'/><style name='both' w='22'/><object name='shared' id='1'/></ui>");
    GlobalUIInfoHolder.Load(global.RootElement());
    TiXmlDocument buy;
    buy.Parse("<buy><object name='shared' id='2'/><object name='b' style='g'/></buy>");
    // A second Load adds to the holder and does not replace what it has. The first "shared" is
    // therefore still the one found, and "b" can use style "g" from the earlier document.
    GlobalUIInfoHolder.Load(buy.RootElement());
    EXPECT_EQ(GlobalUIInfoHolder.FindObject("shared")->mId, 1);
    EXPECT_EQ(GlobalUIInfoHolder.FindObject("b")->mW, 11);

    Holder window("<ui><style name='both' w='33'/><object name='x' style='g'/><object name='y' style='both'/>"
                  "<object name='z' style='none'/></ui>");
    // The window has no style "g" of its own, so the global one gives the width of 11.
    EXPECT_EQ(window->FindObject("x")->mW, 11);
    // Both holders have a style "both", and the window's own 33 goes before the global 22.
    EXPECT_EQ(window->FindObject("y")->mW, 33);
    // A style name found in neither place is ignored, and the object keeps its own values.
    EXPECT_EQ(window->FindObject("z")->mW, 0);
    // The global holder outlives this test. Left filled, its styles and records would show up in
    // whatever test runs next.
    GlobalUIInfoHolder.mRecords.clear();
    GlobalUIInfoHolder.mStyles.clear();
    GlobalUIInfoHolder.mAttributeSets.clear();
}

} // namespace
