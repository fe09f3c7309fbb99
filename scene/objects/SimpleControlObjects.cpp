/*
 * Small scene controls are implemented here: a polygon click area, a hover highlight, a countdown
 * of starts, a timed click, a two-picture button and a sequence showing one child at a time. They
 * do not depend on each other; each adds its own step around the TObject method it overrides. The
 * highlight and the sequence work by switching the visibility of their children, so child order
 * matters to both. The counter and the timer end by passing on an event or click and marking their
 * tool uses.
 */
#include "scene/objects/SimpleControlObjects.h"

#include "engine/draw/StaticImage.h"
#include "engine/images/Texture.h"
#include "engine/files/Xml.h"
#include "scene/GameSpace.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// Outline coordinates are design pixels; a damaged file's huge numbers are
// held to a range whose products stay within an int.
constexpr long kOutlineLimit = 100000;

int OutlineCoordinate(const std::string& text)
{
    // Text that is not a number gives 0, and "250000" is held to 100000.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp(v, -kOutlineLimit, kOutlineLimit));
}

// "x.y;x.y;..." into points; an entry without exactly two parts is skipped.
std::vector<Point> ParseOutline(const std::string& text)
{
    // The dot separates x from y and is no decimal point: "10.20;30.40" gives (10, 20) and (30,
    // 40). An entry such as "5", "10." or "1.2.3" does not split into two parts and is dropped,
    // while ".5" gives (0, 5).
    std::vector<Point> points;
    std::stringstream entries(text);
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        std::vector<std::string> parts;
        std::stringstream fields(entry);
        std::string part;
        while (std::getline(fields, part, '.'))
            parts.push_back(part);
        if (parts.size() != 2)
            continue;
        points.emplace_back(OutlineCoordinate(parts[0]), OutlineCoordinate(parts[1]));
    }
    return points;
}

} // namespace

// ---- Shape -------------------------------------------------------------------

void TShapeObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mDummy = true;
    mOutline = ParseOutline(XmlGetString(element, "points"));
    // Two points are enough to fit the box, and HitTest then goes by the box alone; an outline
    // needs three.
    if (mOutline.size() >= 2) {
        FitToOutline(*this, mOutline);
    }
    if (mOutline.size() >= 3) {
        const Point& first = mOutline.front();
        const Point& last = mOutline.back();
        // Repeating the first point closes the outline, so that HitTest, which walks pairs of
        // neighbours, also sees the last edge. A triangle given by three points is stored as four.
        if (first.x != last.x || first.y != last.y)
            mOutline.push_back(first);
    }
}

bool TShapeObject::HitTest(int px, int py)
{
    if (IsLocked() || !visible)
        return false;
    // The owner's offset is added to the box and to the outline points alike, so both move
    // together with the owner.
    const int ox = mSkipOwnerOffset ? 0 : static_cast<int>(OwnerOffsetX());
    const int oy = mSkipOwnerOffset ? 0 : static_cast<int>(OwnerOffsetY());
    const int left = ox + static_cast<int>(x);
    const int top = oy + static_cast<int>(y);
    // This cheap test comes first. The right and bottom borders are outside: a left of 10 and a
    // width of 5 take 10 to 14.
    if (px < left || px >= left + static_cast<int>(width) || py < top || py >= top + static_cast<int>(height))
        return false;
    if (mOutline.size() < 3)
        return true;
    bool inside = false;
    // Each edge crossed by a ray going right from the point flips the answer, so an odd number of
    // crossings means inside. For the square (0,0), (10,0), (10,10), (0,10) and the point (4,5),
    // only the edge at x = 10 counts, giving true; the one at x = 0 lies to the left.
    for (size_t i = 0; i + 1 < mOutline.size(); ++i) {
        // Coordinates reach 100000 either way, so a product of two differences can pass the range
        // of a 32-bit int; hence the long long below. The division is reached only when the two
        // ends differ in y.
        const int x0 = mOutline[i].x + ox, y0 = mOutline[i].y + oy;
        const int x1 = mOutline[i + 1].x + ox, y1 = mOutline[i + 1].y + oy;
        // A horizontal edge never crosses the ray (both ends on one side).
        if ((y1 < py) != (y0 < py) &&
            px - x0 < static_cast<long long>(x1 - x0) * (py - y0) / (y1 - y0))
            inside = !inside;
    }
    return inside;
}

// ---- Mouse enter -------------------------------------------------------------

void TMouseEnterObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mOver = XmlGetBool(element, "over", mOver);
    mCanSelect = XmlGetBool(element, "canselect", mCanSelect);
    mSelected = XmlGetBool(element, "select", mSelected);
}

void TMouseEnterObject::ShowHighlight(bool show)
{
    // The first child is the highlight, and an object without children simply has none.
    if (!mChildren.empty())
        mChildren.front()->SetVisible(show);
}

void TMouseEnterObject::OnLoaded()
{
    // The "over" value from the XML is applied here, at the end of loading, when the children can
    // be switched.
    ShowHighlight(mOver);
}

void TMouseEnterObject::OnHoverEnter(int px, int py)
{
    TObject::OnHoverEnter(px, py);
    mOver = true;
    ShowHighlight(true);
}

void TMouseEnterObject::OnHoverLeave(int px, int py)
{
    TObject::OnHoverLeave(px, py);
    mOver = false;
    ShowHighlight(false);
}

void TMouseEnterObject::OnClickSuccess(const TMouseRecord& mouse)
{
    // The selection flips before the base handles the click, so whatever that sets off finds the
    // new value.
    if (mCanSelect)
        mSelected = !mSelected;
    TObject::OnClickSuccess(mouse);
}

void TMouseEnterObject::Draw(float parentAlpha)
{
    // Leaving the object hides the highlight, but a selected one has to keep it. Away from the
    // pointer the highlight is therefore set from mSelected at each draw, before the base draws.
    if (mCanSelect && !mOver)
        ShowHighlight(mSelected);
    TObject::Draw(parentAlpha);
}

// ---- Counter -----------------------------------------------------------------

void TActivateCounter::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mCount = XmlGetInt(element, "count", mCount);
}

void TActivateCounter::Start(int step, int px, int py)
{
    (void)step;
    (void)px;
    (void)py;
    // Only the step that lands exactly on zero reports: a count of 3 reports on the third start,
    // and later starts take it to -1 and below in silence. A count that begins at 0 goes straight
    // to -1 and does not report.
    --mCount;
    if (mCount == 0) {
        ReportEventReactions(0);
        MarkToolUseDone(0, mToolUses);
    }
}

void TActivateCounter::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    SaveInt32(buffer, mCount);
}

void TActivateCounter::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mCount = LoadInt32(buffer);
}

// ---- Timer -------------------------------------------------------------------

void TTimerObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    // A missing attribute gives 0 and 1 here, the same values ResetKind sets, and not what the
    // fields held before.
    mTime = XmlGetFloat(element, "time", 0.0f);
    mStartMaximum = XmlGetInt(element, "maxactive", 1);
}

void TTimerObject::Start(int step, int px, int py)
{
    TObject::Start(step, px, py);
}

bool TTimerObject::Update(float dt)
{
    TObject::Update(dt);
    if (!mActive)
        return false;
    mElapsed += dt;
    if (mElapsed < mTime)
        return false;
    if (mClickCounter < mMaxClicks - 1) {
        ++mClickCounter;
        // The timer is cleared and disarmed before the click goes out, so a reaction that arms it
        // again is not undone afterwards.
        mElapsed = 0.0f;
        mActive = false;
        // No mouse event lies behind this click, so a default record stands in for one.
        OnClickSuccess(TMouseRecord());
        MarkToolUseDone(0, mToolUses);
    }
    return false;
}

void TTimerObject::LoadKeyState(const TiXmlElement* element)
{
    TObject::LoadKeyState(element);
    mActive = XmlGetBool(element, "active", mActive);
    mElapsed = XmlGetFloat(element, "timer", mElapsed);
    mStartCount = XmlGetInt(element, "counter", mStartCount);
}

void TTimerObject::ResetKind()
{
    mActive = false;
    mTime = 0.0f;
    mElapsed = 0.0f;
    mStartCount = 0;
    mStartMaximum = 1;
}

void TTimerObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    // The duration is not written, since it comes from the XML; LoadState reads these three in the
    // same order.
    SaveBool(buffer, mActive);
    SaveScaled(buffer, mElapsed);
    SaveInt32(buffer, mStartCount);
}

void TTimerObject::LoadState(TBaseBuffer& buffer)
{
    TObject::LoadState(buffer);
    mActive = LoadBool(buffer);
    mElapsed = LoadScaled(buffer);
    mStartCount = LoadInt32(buffer);
}

// ---- Click button ------------------------------------------------------------

TClickButtonObject::TClickButtonObject()
    : mNormal(std::make_unique<StaticImage>()), mPressed(std::make_unique<StaticImage>())
{
}

// Defined where StaticImage is a complete type, which the unique_ptr members need in order to
// delete it.
TClickButtonObject::~TClickButtonObject() = default;

void TClickButtonObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    if (!element)
        return;
    const TiXmlElement* first = element->FirstChildElement("img");
    LoadStaticImageXml(first, *mNormal, folder);
    // The order of the "img" elements decides their role: the first is the normal picture, the
    // second the pressed one.
    if (first)
        LoadStaticImageXml(first->NextSiblingElement("img"), *mPressed, folder);
}

void TClickButtonObject::LoadResources()
{
    TObject::LoadResources();
    // The object lives to the end of the method, so it spans both SetImage calls but not the
    // base's loading above.
    ScopedTextureMaps maps(true, false);
    mNormal->SetImage(mNormal->imageName);
    mPressed->SetImage(mPressed->imageName);
}

void TClickButtonObject::UnloadResources()
{
    TObject::UnloadResources();
    mNormal->FreeImage();
    mPressed->FreeImage();
}

bool TClickButtonObject::OnMouseDown(const TMouseRecord& mouse)
{
    // Cleared first, so a press that misses leaves the button up, and a HitTest made during the
    // base call looks at the normal picture.
    mIsPressed = false;
    if (!TObject::OnMouseDown(mouse))
        return false;
    mIsPressed = true;
    return true;
}

bool TClickButtonObject::OnMouseUp(const TMouseRecord& mouse)
{
    mIsPressed = false;
    return TObject::OnMouseUp(mouse);
}

bool TClickButtonObject::HitTest(int px, int py)
{
    // Either area is enough: the object's own, or that of the picture now showing once its texture
    // is loaded.
    if (TObject::HitTest(px, py))
        return true;
    StaticImage& picture = mIsPressed ? *mPressed : *mNormal;
    return picture.GetTexture() && picture.HitTest(px, py);
}

void TClickButtonObject::Draw(float parentAlpha)
{
    TObject::Draw(parentAlpha);
    if (!visible)
        return;
    StaticImage& picture = mIsPressed ? *mPressed : *mNormal;
    if (picture.GetTexture())
        picture.Draw(1.0f);
}

// ---- Show sequence -----------------------------------------------------------

void TShowSequenceObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mShowTime = XmlGetFloat(element, "showtime", 1.0f);
    mDelayTime = XmlGetFloat(element, "delaytime", 0.5f);
    mLoopLimit = XmlGetInt(element, "count", mLoopLimit);
    mSequenceActive = XmlGetBool(element, "active", mSequenceActive);
    if (mSequenceActive)
        Activate();
}

void TShowSequenceObject::OnLoaded()
{
    // An "active" sequence was started while the XML was being read, so its current child is shown
    // again once loading is over.
    if (mPhase == 1)
        ShowOnly(mIndex);
}

void TShowSequenceObject::ShowOnly(int index)
{
    // An index of -1 matches no child, so it hides them all and returns before the start sounds.
    for (size_t i = 0; i < mChildren.size(); ++i)
        mChildren[i]->SetVisible(static_cast<int>(i) == index);
    if (index < 0 || index >= static_cast<int>(mChildren.size()))
        return;
    if (TGameSpace* top = TopSpace()) {
        for (const std::string& id : mStartSounds)
            top->PlaySound(id);
    }
}

void TShowSequenceObject::Activate()
{
    if (IsLocked())
        return;
    // Activating a running sequence starts it over from the first child, with no loops counted.
    mLoopsDone = 0;
    mPhase = 1;
    mIndex = 0;
    mPhaseTween.Start(0.0f, 1.0f, std::abs(mShowTime), true);
    ShowOnly(0);
}

bool TShowSequenceObject::Update(float dt)
{
    // Phase 1 shows a child, phase 2 is the gap after it and 0 is idle. With two children, 1
    // second shown and gaps of 0.5, the first is up until 1.0, the second from 1.5 to 2.5, and the
    // loop is counted at 3.0.
    if (mPhase == 1 && mPhaseTween.running && mPhaseTween.Update(dt)) {
        ShowOnly(-1);
        mPhaseTween.Start(0.0f, 1.0f, std::abs(mDelayTime), true);
        mPhase = 2;
    }
    if (mPhase == 2 && mPhaseTween.running && mPhaseTween.Update(dt)) {
        ++mIndex;
        bool ended = false;
        if (mIndex >= static_cast<int>(mChildren.size())) {
            ++mLoopsDone;
            mIndex = 0;
            // A limit of -1 loops without end. The loop is counted before the test, so a limit of
            // 0 still plays one full pass, just like 1.
            if (mLoopsDone >= mLoopLimit && mLoopLimit != -1) {
                mPhase = 0;
                ShowOnly(-1);
                ended = true;
            }
        }
        // Unless the last loop is over, the next child, or the first one after a wrap, gets a
        // fresh show time.
        if (!ended) {
            ShowOnly(mIndex);
            mPhase = 1;
            mPhaseTween.Start(0.0f, 1.0f, std::abs(mShowTime), true);
        }
    }
    TObject::Update(dt);
    return false;
}
