#pragma once
// The base of every object record of a UI description: name, kind, rectangle,
// colour, alignment, sounds, creation flag and free parameters. Positions and
// sizes may be given in design pixels or as fractions of the design size.
#include "engine/draw/Color.h"
#include "engine/draw/Point.h"
#include "engine/files/Xml.h"
#include "gui/ui/UIStyle.h"

#include <string>
#include <vector>

class TiXmlElement;

// Kind codes stored by the record readers.
enum UIKind : int
{
    kUIButton = 0,
    kUIListBox = 4,
    kUIToolHolder = 5,
    kUIRegenerateButton = 6,
    kUITextSelected = 7,
    kUIText = 8,
    kUIImageText = 9,
    kUITutorialWindow = 10,
    kUITutorial = 11,
    kUIClassicWindow = 12,
    kUIFlyWindow = 13,
    kUISlider = 14,
    kUIEdit = 15,
    kUIImage = 16,
    kUIBox = 17,
    kUILockInterfButton = 18,
    kUIProgressBarComplete = 19,
};

class TUIBaseBox
{
public:
    virtual ~TUIBaseBox() = default;
    // Reads the record from an attribute map (null: nothing).
    virtual void ReadAttributes(TXmlAttributes* attributes);
    // Reads the record from an "object" element.
    virtual void Read(const TiXmlElement* element);
    // Takes over the style's values.
    virtual void ApplyStyle(const TUIStyle& style);

    int mKind = kUIBox;
    std::string mName;
    std::string mParam;
    float mFloatParam = 0.0f;
    int mX = 0, mY = 0, mW = 0, mH = 0;
    int mId = 0;
    ColorRGBA mColor;
    int mVAlign = -1, mHAlign = -1;
    std::string mStyle;
    std::string mSoundMouseEnter, mSoundMouseLeave, mSoundMouseDown;
    bool mCreate = true;
    bool mAllowMouseReaction = true;
    bool mAsCenter = false;
    std::vector<Point> mPoints;
    TXmlAttributes mAttributes;
};

// The geometry rule against the design width (x values) or height (y values):
// a fraction gives that part of the size, a whole number is read as an
// integer expression; absent gives def.
int UIReadX(const TiXmlElement* element, const char* name, int def = 0);
int UIReadY(const TiXmlElement* element, const char* name, int def = 0);
