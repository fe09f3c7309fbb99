/*
 * Draws up to three images as one widget, placed and switched by a UI record. ApplyRecord loads
 * the images and works out the rectangle, and DrawSelf recomputes scale and offsets from that
 * rectangle on each draw. AddDrawState lists the values that the drawing depends on, and the mouse
 * handlers swap the cursor while the pointer is over the widget.
 */
#include "gui/MyImage.h"

#include "engine/draw/Cursors.h"
#include "engine/draw/DrawState.h"
#include "engine/images/Texture.h"
#include "gui/ui/UITextRecords.h"

#include <algorithm>

TMyImage::TMyImage(TMyWindow* parentWindow) : TMyWindow(parentWindow) {}

TMyImage* CreateMyImage(const TUIMyImage* record, TMyWindow* parentWindow)
{
    if (!record)
        return nullptr;
    auto* image = new TMyImage(parentWindow);
    image->ApplyRecord(*record);
    return image;
}

void TMyImage::ApplyRecord(const TUIMyImage& record)
{
    id = record.mId;
    name = record.mName;
    valign = record.mVAlign;
    halign = record.mHAlign;
    // Set before SetImage, which reads it to choose the maps to keep.
    needCache = record.mNeedCache;
    SetImage(record.mImage);
    {
        // Drawn only: nothing reads their alpha or colours.
        ScopedTextureMaps maps(false, false);
        secondImage.SetImage(record.mImage2);
        checkedImage.SetImage(record.mImageChecked);
    }
    showChecked = record.mChecked;
    showSecond = record.mDraw2;
    // A size of 0 takes the main image's own size, so that image has to be loaded by now. The
    // extra size is added on top: mW 0, an image 100 wide and an extra width of 20 give a widget
    // 120 wide.
    const int width = record.mW != 0 ? record.mW : mainImage.GetWidth();
    const int height = record.mH != 0 ? record.mH : mainImage.GetHeight();
    extraX = record.mVR.x;
    extraY = record.mVR.y;
    extraW = record.mVR.w;
    extraH = record.mVR.h;
    SetRect(record.mX, record.mY, width + extraW, height + extraH);
    mouseReaction = record.mAllowMouseReaction;
    handCursor = record.mImageDoFinger;
    drawMode = record.mDrawMode;
    cursorName = record.mCursorOver;
    alpha = record.mA;
    mainX = record.mDraw1X;
    mainY = record.mDraw1Y;
    secondX = record.mDraw2X;
    secondY = record.mDraw2Y;
    checkedX = record.mCheckedX;
    checkedY = record.mCheckedY;
}

void TMyImage::SetImage(const std::string& imageName)
{
    // The choice of maps holds only for this scope, so it affects this load and not later ones.
    ScopedTextureMaps maps(needCache, KeepColorMap());
    mainImage.SetImage(imageName);
}

void TMyImage::DrawSelf()
{
    if (!visible)
        return;
    const int iw = mainImage.texture ? mainImage.texture->Width() : 0;
    const int ih = mainImage.texture ? mainImage.texture->Height() : 0;
    float s = 1.0f;
    fitX = fitY = 0;
    // Fitting needs an image with a size; without one nothing is scaled.
    if (drawMode == kFit && iw > 0 && ih > 0) {
        // The smaller ratio keeps the whole image inside and its proportions intact. A 200x50
        // image in a 300x100 widget gets min(1.5, 2) = 1.5 and becomes 300x75, so fitX is 0 and
        // fitY is 25 / 2 = 12.
        s = std::min(static_cast<float>(w) / static_cast<float>(iw), static_cast<float>(h) / static_cast<float>(ih));
        fitX = (w - static_cast<int>(static_cast<float>(iw) * s)) / 2;
        fitY = (h - static_cast<int>(static_cast<float>(ih) * s)) / 2;
    }
    // Set on each draw, so a scale given through SetImageScale lasts only until here. The other
    // two images share the main image's scale, while their offsets from the record stay unscaled.
    mainImage.SetScale(s);
    if (checkedImage.texture)
        checkedImage.SetScale(s);
    if (secondImage.texture)
        secondImage.SetScale(s);
    const float baseX = static_cast<float>(x) + drawOffsetX + static_cast<float>(fitX);
    const float baseY = static_cast<float>(y) + drawOffsetY + static_cast<float>(fitY);
    const float drawAlpha = alpha * GetParentAlpha();
    mainImage.SetPosition(baseX + static_cast<float>(mainX), baseY + static_cast<float>(mainY), false);
    // Each channel is cut down to a whole step of 1/255: 0.5 becomes 127 / 255, about 0.498. The
    // tint and its alpha go to the main image only.
    mainImage.params.color = ColorRGBA(static_cast<float>(static_cast<int>(tint.r * 255.0f)) / 255.0f,
                                       static_cast<float>(static_cast<int>(tint.g * 255.0f)) / 255.0f,
                                       static_cast<float>(static_cast<int>(tint.b * 255.0f)) / 255.0f, 1.0f);
    mainImage.alpha = tint.a;
    mainImage.Draw(drawAlpha);
    // Drawn after the main image and before the second one, which therefore ends up on top.
    if (showChecked && checkedImage.texture && checkedImage.texture->Width() > 0) {
        checkedImage.SetPosition(baseX + static_cast<float>(checkedX), baseY + static_cast<float>(checkedY), false);
        checkedImage.Draw(drawAlpha);
    }
    if (showSecond && secondImage.texture && secondImage.texture->Width() > 0) {
        secondImage.SetPosition(baseX + static_cast<float>(secondX), baseY + static_cast<float>(secondY), false);
        secondImage.Draw(drawAlpha);
    }
}

bool TMyImage::AddDrawState(DrawState& state) const
{
    // Gives up before anything has been added to the state.
    if (!IsOwnClass<TMyImage>())
        return false;
    for (const StaticImage* image : {&mainImage, &checkedImage, &secondImage})
        AddImageState(state, *image);
    // A new field that changes what DrawSelf shows belongs in these lists too. fitX and fitY are
    // left out because DrawSelf derives them again.
    for (int v : {drawMode, checkedX, checkedY, mainX, mainY, secondX, secondY})
        state.Add(v);
    for (float v : {tint.r, tint.g, tint.b, tint.a})
        state.Add(v);
    state.Add(showChecked);
    state.Add(showSecond);
    return true;
}

void TMyImage::OnMouseEnter()
{
    TMyWindow::OnMouseEnter();
    if (handCursor)
        TGameCursors::Instance()->SetCursor(cursorName);
}

void TMyImage::OnMouseLeave()
{
    // Tests the same flag as the enter handler, so clearing handCursor while the pointer is inside
    // would leave the special cursor showing.
    if (handCursor)
        TGameCursors::Instance()->SetDefault();
    TMyWindow::OnMouseLeave();
}
