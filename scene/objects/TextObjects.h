#pragma once
// Scene objects that carry text: a line drawn with a bitmap font, an info
// text, and an info text with a two-picture switch and a preview picture.
#include "engine/draw/Point.h"
#include "engine/draw/StaticImage.h"
#include "scene/Object.h"

#include <memory>
#include <string>

class TSimpleTextImage;
class TUIInfoHolder;

// A text line described like a GUI text widget (the record named "text").
class TTextObject : public TObject
{
public:
    TTextObject();
    ~TTextObject() override;
    void Draw(float parentAlpha) override;
    void SetPosition(float px, float py, bool moveChildren) override;
    int GetKind() const override { return 68; }
    // Its "object" children describe its text line.
    bool ReadsOwnObjectElements() const override { return true; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;

    // Each byte of the text becomes one character of the same value.
    void SetText(const std::string& bytes) override;
    TSimpleTextImage* Widget() const { return mWidget.get(); }

    std::unique_ptr<TSimpleTextImage> mWidget;
    std::unique_ptr<TUIInfoHolder> mHolder;
};

class TTextInfoObject : public TObject
{
public:
    int GetKind() const override { return 49; }
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;

    std::string mText;
};

// Something of a mini-game that keeps saved state.
class TSaveable
{
public:
    virtual ~TSaveable() = default;
    virtual void LoadState(TBaseBuffer& buffer) { (void)buffer; }
    virtual void SaveState(TBaseBuffer& buffer) { (void)buffer; }
};

class TMinigameTool : public TSaveable
{
};

// Two pictures of which one is current.
class TImageSwitcher : public TMinigameTool
{
public:
    void LoadState(TBaseBuffer& buffer) override;
    void SaveState(TBaseBuffer& buffer) override;
    virtual void SetEnabled(bool value) { mEnabled = value; }
    virtual bool IsEnabled() const { return mEnabled; }
    virtual Point GetCenter() const;
    virtual void LoadFromXml(const TiXmlElement* element, const std::string& folder);
    virtual bool Toggle();

    StaticImage& Current() { return mImages[mCurrent ? 1 : 0]; }

    StaticImage mImages[2];
    bool mCurrent = false;
    bool mEnabled = true;
};

class TTextInfoSwitchImageObject : public TTextInfoObject
{
public:
    void Draw(float parentAlpha) override;
    int GetKind() const override { return 50; }
    void LoadResources() override;
    void UnloadResources() override;
    void LoadState(TBaseBuffer& buffer) override;
    void LoadFromXml(const TiXmlElement* element, const std::string& folder) override;
    void SaveState(TBaseBuffer& buffer) override;
    bool HitTest(int px, int py) override;

    StaticImage mPreview;
    TImageSwitcher mSwitcher;
};
