#pragma once
// The main menu's self-colouring pictures: every region of a picture fades in
// with its final colour, one after another in one of five orders; a finished
// picture stays for two seconds and starts over in a random order.
#include "engine/draw/DrawObject.h"
#include "engine/draw/StaticImage.h"
#include "engine/motion/Tween.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

// One region of a demo picture with a texture of its own.
class TColorByNumberEffectItem : public DrawObject
{
public:
    TColorByNumberEffectItem(int x, int y, int w, int h, uint32_t paintColor, uint32_t keyColor);

    void Draw(float parentAlpha) override;
    bool Update(float dt) override;
    void SetOffset(float dx, float dy) override;

    StaticImage image;
    uint32_t paintColor = 0;
    uint32_t keyColor = 0;
    Tween fade;
};

class EffectColorByNumber : public DrawObject
{
public:
    enum State : int
    {
        kNotStarted = 0,
        kColouring = 1,
        kPausing = 2,
    };

    EffectColorByNumber();
    ~EffectColorByNumber() override;

    // Reads "x", "y" and "name" of a demo file's root element.
    void Load(const TiXmlElement* root);
    // False when the picture's description or id image can't be read; the
    // demo is then empty.
    bool LoadDemoPicture(const std::string& file);
    void SetDemoOrigin(int px, int py);
    void StartPattern(int pattern);
    bool Update(float dt) override;
    void Draw(float parentAlpha) override;

    void UpdateEffectItems(float dt);
    bool AllItemsFinished() const;
    void Clear();

    // The regions shown: at most this many, whose images together hold at
    // most this many pixels (the regions of a real picture tile it, so
    // theirs come to a few times its size). The regions after them are left
    // out; each region shown takes a tenth of a second of the colouring.
    static constexpr size_t kMaxRegions = 4096;
    static constexpr long long kMaxRegionPixels = 4096LL * 4096LL;

    float fadeTime = 0.1f;
    float delayStep = 0.1f;
    float pauseTime = 2.0f;
    Tween pauseTimer;
    int state = kNotStarted;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int originX = 0;
    int originY = 0;
    StaticImage outline;
    std::vector<std::unique_ptr<TColorByNumberEffectItem>> items;

private:
    static void MakeRegionTexture(TColorByNumberEffectItem& item, SDL_Surface* idSurface);
};
