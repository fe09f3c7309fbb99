/*
 * Draws one map location according to the state of the room its name refers to. OnShow copies that
 * room's flags, and drawing and clicks work from the copies until the next OnShow. The state
 * pictures are drawn at full strength, while the preview picture's alpha also drives the name
 * text. A click on a location that is not new hides the map window and sets mRoom.
 */
#include "scene/objects/MapObject.h"

#include "engine/images/Texture.h"
#include "engine/files/UserInfoBase.h"
#include "engine/files/Xml.h"
#include "gui/TextWidgets.h"
#include "gui/WindowManager.h"
#include "scene/GameSpaceRegistry.h"
#include "scene/Room.h"

#include <tinyxml.h>

TMapObject::TMapObject() : mNameText(std::make_unique<TSimpleTextImage>())
{
    mNameText->SetFont("maproomname");
    mNameText->color = ColorRGBA{1.0f, 1.0f, 1.0f, 1.0f};
    mNameText->SetSize(174, 20);
    // Invisible until Update copies the preview picture's alpha.
    mNameText->SetAlpha(0.0f);
}

// Defined here because the header only declares TSimpleTextImage, and unique_ptr needs the
// complete type to delete it.
TMapObject::~TMapObject() = default;

StaticImage* TMapObject::Pictures(int index)
{
    // The order must match kNames in LoadFromXml, and the loops over 5 use the result without a
    // null check.
    StaticImage* const all[] = {&mCurrentPicture, &mTaskPicture, &mUnavailablePicture, &mOutPicture,
                                &mPreviewPicture};
    return index >= 0 && index < 5 ? all[index] : nullptr;
}

void TMapObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mHoverSound = XmlGetString(element, "soundmouseenter", "mapmouseenter");
    if (element) {
        static const char* const kNames[] = {"cur_img", "task_img", "unav_img", "out_img", "prev_img"};
        for (int i = 0; i < 5; ++i)
            LoadStaticImageXml(element->FirstChildElement(kNames[i]), *Pictures(i), folder);
    }
    // Read after the pictures are loaded, as the name text hangs from the preview's position: a
    // preview at 200, 50 puts it at 215, 165 with the default offsets.
    mPreviewX = static_cast<int>(mPreviewPicture.GetX());
    mPreviewY = static_cast<int>(mPreviewPicture.GetY());
    mOutTime = XmlGetFloat(element, "out_time", mOutTime);
    mPreviewTime = XmlGetFloat(element, "prev_time", mPreviewTime);
    mPreviewOffset = XmlGetInt(element, "prev_offset", mPreviewOffset);
    mNameText->SetTextKey("room" + name);
    mNameText->SetPosition(mPreviewX + mTextOffsetX, mPreviewY + mTextOffsetY);
}

void TMapObject::LoadResources()
{
    TObject::LoadResources();
    for (int i = 0; i < 5; ++i)
        Pictures(i)->SetImage(Pictures(i)->imageName);
}

void TMapObject::UnloadResources()
{
    TObject::UnloadResources();
    for (int i = 0; i < 5; ++i)
        Pictures(i)->FreeImage();
}

void TMapObject::ClearFades()
{
    mOutPicture.SetAlpha(0.0f);
    mPreviewPicture.SetAlpha(0.0f);
    mNameText->SetAlpha(0.0f);
}

void TMapObject::OnShow()
{
    TObject::OnShow();
    // The cast gives null for a space that is not a room. The flags then keep their values;
    // mNewRoom starts as true, so a location never matched to a room shows as unavailable.
    mRoomFound = name.empty() ? nullptr : dynamic_cast<TRoom*>(FindGameSpace(name));
    if (mRoomFound) {
        mVisited = mRoomFound->mVisited;
        mHasTasks = mRoomFound->HasHintTargets();
        mNewRoom = mRoomFound->mNewRoom;
    }
    mHidden = false;
    ClearFades();
}

void TMapObject::OnHide()
{
    TObject::OnHide();
    mHidden = true;
    ClearFades();
}

bool TMapObject::Update(float dt)
{
    TObject::Update(dt);
    mOutPicture.Update(dt);
    mPreviewPicture.Update(dt);
    mNameText->SetAlpha(mPreviewPicture.alpha);
    return false;
}

void TMapObject::Draw(float parentAlpha)
{
    TObject::Draw(parentAlpha);
    if (!visible)
        return;
    if (mNewRoom) {
        DrawOpaque(mUnavailablePicture);
        return;
    }
    DrawOpaque(mOutPicture);
    if (mVisited)
        DrawOpaque(mCurrentPicture);
}

void TMapObject::DrawOpaque(StaticImage& picture)
{
    if (!picture.GetTexture())
        return;
    // The state pictures show at full strength whatever their fade says.
    const float kept = picture.alpha;
    picture.alpha = 1.0f;
    picture.Draw(1.0f);
    // Restoring the alpha lets a running fade carry on undisturbed.
    picture.alpha = kept;
}

void TMapObject::DrawOverlay()
{
    if (!mHasTasks || mNewRoom)
        return;
    const THopaBaseUserInfo* profile = CurrentHopaUserInfo();
    if (profile && profile->GetHintSettings().mapTasks)
        DrawOpaque(mTaskPicture);
}

void TMapObject::SetAlpha(float a)
{
    // A value outside 0 to 1 skips the object itself but still reaches the pictures.
    if (a >= 0.0f && a <= 1.0f)
        TObject::SetAlpha(a);
    mCurrentPicture.SetAlpha(a);
    mTaskPicture.SetAlpha(a);
    mUnavailablePicture.SetAlpha(a);
    if (mHidden) {
        // Multiplying keeps a picture cleared by OnHide at zero, where a plain assignment would
        // make it reappear.
        mOutPicture.SetAlpha(mOutPicture.alpha * a);
        mPreviewPicture.SetAlpha(mPreviewPicture.alpha * a);
    }
}

bool TMapObject::OnMouseDown(const TMouseRecord& mouse)
{
    if (!mNewRoom && mRoomFound && HitTestTree(mouse.x, mouse.y, false)) {
        // Checked first so that Instance is asked for only when a window manager is there.
        if (TMyWindowManager::Exists()) {
            if (TMyWindow* window = TMyWindowManager::Instance()->FindWindowById(kMapWindowId))
                window->Hide();
        }
        // An unvisited location puts its name in mRoom; a visited one clears it.
        mRoom = mVisited ? std::string() : name;
    }
    return TObject::OnMouseDown(mouse);
}
