/*
 * Turns the records of a description file into a live window. Build loads them into the holder,
 * applies the "window" record, asks CreateChild for each widget and only then sizes and places the
 * window, because the size may come from the background image. Buttons, sliders and edit boxes get
 * the window as their listener. The fade tween drives the opacity: OnShow and OnHide start it,
 * Update advances it and copies it to alpha, and DrawSelf paints with it.
 */
#include "gui/ClassicWindow.h"

#include "engine/draw/Cursors.h"
#include "engine/display/Display.h"
#include "engine/draw/DrawState.h"
#include "engine/images/Texture.h"
#include "engine/files/Xml.h"
#include "gui/Button.h"
#include "gui/EditBox.h"
#include "gui/MyImage.h"
#include "gui/ProgressBar.h"
#include "gui/Slider.h"
#include "gui/TextWidgets.h"
#include "gui/ui/UIButtonRecords.h"
#include "gui/ui/UIInfoHolder.h"
#include "gui/ui/UITextRecords.h"
#include "gui/ui/UIWindowRecords.h"

// Virtual calls made during construction reach only this class's versions, so a subclass with its
// own Build, CreateHolder or CreateChild has to pass false and call Build once it is constructed.
TClassicWindow::TClassicWindow(const std::string& fileName, bool build)
{
    fade.snapEqual = true;
    fade.SetValue(1.0f);
    autoDelete = true;
    if (build)
        TClassicWindow::Build(fileName);
}

TClassicWindow::TClassicWindow(const std::string& recordName)
{
    fade.snapEqual = true;
    fade.SetValue(1.0f);
    // The record belongs to the global holder and is only pointed at, so it must outlive the
    // window: AlphaTime still reads it at each show and hide.
    windowRecord = GlobalUIInfoHolder.Find<TUIClassicWindow>(recordName);
    id = 4;
    ApplyWindowRecord(windowRecord);
    SizeAndPlace();
}

TClassicWindow::~TClassicWindow()
{
    // Widgets may point into the holder's records: they go first.
    RemoveChildren(true, false);
    background.FreeImage();
}

std::unique_ptr<TUIInfoHolder> TClassicWindow::CreateHolder()
{
    return std::make_unique<TUIInfoHolder>();
}

float TClassicWindow::AlphaTime() const
{
    return windowRecord ? windowRecord->mAlphaTime : 0.0f;
}

void TClassicWindow::Build(const std::string& fileName)
{
    holder.reset();
    holder = CreateHolder();
    if (const TiXmlElement* root = LoadXmlFileShared(fileName))
        holder->Load(root);
    // The shared document goes as soon as the records are loaded; root must not be used after
    // this.
    FreeSharedXmlDocument();
    fade.SetValue(1.0f);
    alpha = 1.0f;
    windowRecord = holder->Find<TUIClassicWindow>("window");
    ApplyWindowRecord(windowRecord);
    for (const auto& record : holder->mRecords)
        CreateChild(*record);
    SizeAndPlace();
}

// Each side is chosen on its own: a positive size in the record wins, then the background's, then
// the design size. With mW 0, an image 400 wide and mX 512, w becomes 400 and x 512 - 200 = 312.
// Without a record the window sits at 0, 0.
void TClassicWindow::SizeAndPlace()
{
    int width = windowRecord && windowRecord->mW > 0 ? windowRecord->mW : GetDesignWidth();
    int height = windowRecord && windowRecord->mH > 0 ? windowRecord->mH : GetDesignHeight();
    const int imageW = background.GetWidth();
    const int imageH = background.GetHeight();
    if (!(windowRecord && windowRecord->mW > 0) && imageW > 0)
        width = imageW;
    if (!(windowRecord && windowRecord->mH > 0) && imageH > 0)
        height = imageH;
    w = width;
    h = height;
    if (windowRecord) {
        x = windowRecord->mX - w / 2;
        y = windowRecord->mY - h / 2;
    } else {
        x = 0;
        y = 0;
    }
}

void TClassicWindow::ApplyWindowRecord(TUIClassicWindow* record)
{
    if (!record)
        return;
    {
        // The braces end the map settings' scope right after this one image is loaded.
        ScopedTextureMaps maps(false, KeepColorMap());
        background.SetImage(record->mImage);
    }
    background.SetPosition(0.0f, 0.0f, false);
    if (record->mAlphaTime == 0.0f)
        fade.SetValue(1.0f);
    alpha = fade.current;
}

// The kind picks the branch and the cast confirms it; a record whose class doesn't match its kind
// yields null, like one with mCreate off.
TMyWindow* TClassicWindow::CreateChild(TUIBaseBox& record)
{
    if (!record.mCreate)
        return nullptr;
    switch (record.mKind) {
    case kUIButton:
        if (auto* r = dynamic_cast<TUIMyButton*>(&record)) {
            TMyButton* button = CreateMyButton(*r, this);
            button->SetButtonListener(this);
            return button;
        }
        break;
    case kUIImageText:
        if (auto* r = dynamic_cast<TUIImageText*>(&record))
            return CreateSimpleTextImage(*r, this);
        break;
    case kUISlider:
        if (auto* r = dynamic_cast<TUIBaseSlider*>(&record)) {
            auto* slider = new TBaseSlider(this);
            slider->ApplyRecord(*r);
            slider->SetSliderListener(this);
            return slider;
        }
        break;
    case kUIImage:
        if (auto* r = dynamic_cast<TUIMyImage*>(&record))
            return CreateMyImage(r, this);
        break;
    case kUIEdit:
        if (auto* r = dynamic_cast<TUIEdit*>(&record)) {
            TMyEditWindow* edit = CreateEditWindow(*r, this);
            edit->SetEditListener(this);
            return edit;
        }
        break;
    case kUIProgressBarComplete:
        if (auto* r = dynamic_cast<TUIProgressBarComplete*>(&record))
            return CreateProgressBarComplete(*r, this);
        break;
    default:
        break;
    }
    return nullptr;
}

void TClassicWindow::SetButtonsListener(TMyButtonListener* value)
{
    // Only direct children are reached. The cast relies on type id 1 being reported by TMyButton
    // and its subclasses alone.
    for (TMyWindow* child : ChildSnapshot())
        if (child->GetTypeId() == 1)
            static_cast<TMyButton*>(child)->SetButtonListener(value);
}

void TClassicWindow::CloseWithResult(int value)
{
    result = value;
    closed = true;
}

// The fade steps after the base update, and alpha takes the new level at once, so OnHide can start
// from what is on screen.
bool TClassicWindow::Update(float dt)
{
    closed = TMyWindow::Update(dt);
    fade.Update(dt);
    alpha = fade.current;
    return closed;
}

void TClassicWindow::DrawSelf()
{
    // The background is centred on the window, wherever it has moved.
    const int left = x + (w - background.GetWidth()) / 2;
    // A background larger than the window overhangs evenly: with h 300 and an image 400 high, top
    // is y - 50.
    const int top = y + (h - background.GetHeight()) / 2;
    background.SetPosition(static_cast<float>(left) + drawOffsetX, static_cast<float>(top) + drawOffsetY, false);
    background.Draw(fade.current);
}

bool TClassicWindow::AddClassicState(DrawState& state) const
{
    AddImageState(state, background);
    return AddTweenState(state, fade);
}

bool TClassicWindow::AddDrawState(DrawState& state) const
{
    return IsOwnClass<TClassicWindow>() && AddClassicState(state);
}

void TClassicWindow::OnShow()
{
    TMyWindow::OnShow();
    const float time = AlphaTime();
    if (time > 0.0f)
        fade.Start(0.0f, 1.0f, time, true);
    else
        fade.SetValue(1.0f);
    alpha = fade.current;
    TGameCursors::Instance()->SetDefault();
}

void TClassicWindow::OnHide()
{
    TMyWindow::OnHide();
    const float time = AlphaTime();
    // The time shrinks with the opacity left, so a window hidden while half shown fades at its
    // usual speed: alpha 0.5 with a time of 0.4 takes 0.2 seconds.
    if (time > 0.0f)
        fade.Start(alpha, 0.0f, time * alpha, true);
    else
        fade.SetValue(0.0f);
    alpha = fade.current;
}

void TClassicWindow::PlaceAt(int px, int py)
{
    SetRect(px - w / 2, py - h / 2, w, h);
}
