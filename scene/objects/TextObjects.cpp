/*
 * Puts text and small pictures into the scene. The text object keeps a widget in step with its own
 * position and hands it the words to draw. The switch object adds a two-picture switcher to an
 * info text, and its drawing, hit test and saved state all go through the picture currently
 * chosen. LoadFromXml comes first in both: it makes the widget, or notes the picture names that
 * LoadResources then uses.
 */
#include "scene/objects/TextObjects.h"

#include "engine/files/BufferBin.h"
#include "engine/images/Texture.h"
#include "engine/files/Xml.h"
#include "gui/TextWidgets.h"
#include "gui/ui/UIInfoHolder.h"
#include "gui/ui/UITextRecords.h"

#include <tinyxml.h>

// ---- Text line -----------------------------------------------------------------

TTextObject::TTextObject() : mHolder(std::make_unique<TUIInfoHolder>()) {}

TTextObject::~TTextObject() = default;

void TTextObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mHolder->Load(element);
    mWidget = std::make_unique<TSimpleTextImage>();
    // Without a "text" record the widget keeps its defaults.
    if (const auto* record = mHolder->Find<TUIText>("text"))
        mWidget->ApplyRecord(*record);
    // The widget's place replaces the one the base class read, so object and text start from the
    // same point.
    x = baseX = static_cast<float>(mWidget->GetX());
    y = baseY = static_cast<float>(mWidget->GetY());
}

void TTextObject::SetPosition(float px, float py, bool moveChildren)
{
    TObject::SetPosition(px, py, moveChildren);
    // There is no widget before LoadFromXml, so an earlier call moves the object alone. Fractions
    // are cut off: 10.7 puts the text at 10.
    if (mWidget)
        mWidget->SetPosition(static_cast<int>(x), static_cast<int>(y)); // as held by the object
}

void TTextObject::SetText(const std::string& bytes)
{
    if (!mWidget)
        return;
    std::u16string text;
    text.reserve(bytes.size());
    // Each byte becomes one character of the same number, so UTF-8 sequences are not joined. The
    // cast through unsigned char matters where char is signed: byte 0xE9 would otherwise turn into
    // 0xFFE9.
    for (const char c : bytes)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    mWidget->SetWideText(text);
}

void TTextObject::Draw(float parentAlpha)
{
    TObject::Draw(parentAlpha);
    if (mWidget && visible)
        mWidget->Draw();
}

// ---- Info text -------------------------------------------------------------------

void TTextInfoObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TObject::LoadFromXml(element, folder);
    mText = XmlGetString(element, "text", mText);
}

// ---- Image switcher ----------------------------------------------------------------

void TImageSwitcher::LoadState(TBaseBuffer& buffer)
{
    // The two flags must be read in the order SaveState writes them; a nonzero byte counts as
    // true.
    mCurrent = buffer.ReadByte() != 0;
    mEnabled = buffer.ReadByte() != 0;
}

void TImageSwitcher::SaveState(TBaseBuffer& buffer)
{
    buffer.WriteByte(mCurrent ? 1 : 0);
    buffer.WriteByte(mEnabled ? 1 : 0);
}

Point TImageSwitcher::GetCenter() const
{
    // The centre comes from the first picture, whichever is current. At x 100 and width 51 it lies
    // at 125, as the half is rounded down.
    const StaticImage& first = mImages[0];
    return Point(static_cast<int>(first.GetX()) + first.GetWidth() / 2,
                 static_cast<int>(first.GetY()) + first.GetHeight() / 2);
}

bool TImageSwitcher::Toggle()
{
    mCurrent = !mCurrent;
    return true;
}

void TImageSwitcher::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    // The caller passes null when there is no "image_switcher" element, and the switcher then
    // stays as it was.
    if (!element)
        return;
    mCurrent = XmlGetBool(element, "flag", false);
    const TiXmlElement* image = element->FirstChildElement("image");
    // Further "image" elements after the second are ignored.
    for (int i = 0; i < 2 && image; ++i) {
        mImages[i].imageName = folder + XmlGetString(image, "filename");
        mImages[i].SetPosition(XmlGetInt(image, "x", 0), XmlGetInt(image, "y", 0), false);
        image = image->NextSiblingElement("image");
    }
}

// ---- Info text with a switch ----------------------------------------------------------

void TTextInfoSwitchImageObject::LoadFromXml(const TiXmlElement* element, const std::string& folder)
{
    TTextInfoObject::LoadFromXml(element, folder);
    if (!element)
        return;
    mSwitcher.LoadFromXml(element->FirstChildElement("image_switcher"), folder);
    const std::string preview = XmlGetString(element, "preview");
    // An empty name stays empty, so that the folder alone is not taken for a picture.
    mPreview.imageName = preview.empty() ? std::string() : (folder.empty() ? "textures/" : folder) + preview;
    mPreview.SetPosition(XmlGetInt(element, "previewx", 0), XmlGetInt(element, "previewy", 0), false);
}

void TTextInfoSwitchImageObject::LoadResources()
{
    TObject::LoadResources();
    {
        // The inner block ends the life of maps before the preview is loaded, so it covers just
        // the switcher's pictures.
        ScopedTextureMaps maps(true, false);
        for (StaticImage& image : mSwitcher.mImages)
            image.SetImage(image.imageName);
    }
    mPreview.SetImage(mPreview.imageName);
}

void TTextInfoSwitchImageObject::UnloadResources()
{
    mPreview.FreeImage();
    TObject::UnloadResources();
    for (StaticImage& image : mSwitcher.mImages)
        image.FreeImage();
}

void TTextInfoSwitchImageObject::Draw(float parentAlpha)
{
    TObject::Draw(parentAlpha);
    if (visible && mSwitcher.IsEnabled() && mSwitcher.Current().GetTexture())
        mSwitcher.Current().Draw(1.0f);
}

bool TTextInfoSwitchImageObject::HitTest(int px, int py)
{
    // Hits are judged by the current picture alone, so without a texture the object can't be hit.
    StaticImage& current = mSwitcher.Current();
    return current.GetTexture() && current.HitTest(px, py);
}

void TTextInfoSwitchImageObject::SaveState(TBaseBuffer& buffer)
{
    TObject::SaveState(buffer);
    mSwitcher.SaveState(buffer);
}

void TTextInfoSwitchImageObject::LoadState(TBaseBuffer& buffer)
{
    // The base state comes first and the switcher's two bytes follow, as in SaveState.
    TObject::LoadState(buffer);
    mSwitcher.LoadState(buffer);
}
