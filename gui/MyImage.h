#pragma once
// An image widget: a main image (natural size or fitted into the rectangle),
// an optional "checked" image and a second image drawn over it.
#include "engine/draw/Color.h"
#include "engine/draw/StaticImage.h"
#include "gui/Window.h"

#include <string>

class TUIMyImage;

class TMyImage : public TMyWindow
{
public:
    enum DrawMode : int
    {
        kNatural = 0,
        kFit = 1,
    };

    explicit TMyImage(TMyWindow* parentWindow = nullptr);

    int GetTypeId() const override { return 7; }
    void ApplyRecord(const TUIMyImage& record);
    // Loads the main image with the alpha map kept only when needcache is set.
    void SetImage(const std::string& imageName);
    void SetImageScale(float value) { mainImage.SetScale(value); }
    void DrawSelf() override;
    bool AddDrawState(DrawState& state) const override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    StaticImage mainImage;
    StaticImage checkedImage;
    StaticImage secondImage;
    int drawMode = kNatural;
    int fitX = 0, fitY = 0;
    ColorRGBA tint{1.0f, 1.0f, 1.0f, 1.0f};
    std::string cursorName;
    bool needCache = false;
    bool showChecked = false;
    bool showSecond = false;
    int checkedX = 0, checkedY = 0;
    int mainX = 0, mainY = 0;
    int secondX = 0, secondY = 0;
    int extraX = 0, extraY = 0, extraW = 0, extraH = 0;
};

// Creates an image widget in the parent and applies the record (null for a
// null record).
TMyImage* CreateMyImage(const TUIMyImage* record, TMyWindow* parentWindow);
