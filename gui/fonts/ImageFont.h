#pragma once
// A bitmap font: the layers of its descriptor data that apply at its point
// size, scale and tags, string measuring and glyph-by-glyph drawing.
#include "gui/fonts/FontData.h"
#include "gui/fonts/MyFont.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

struct FontRect
{
    int x = 0, y = 0, w = 0, h = 0;
};

struct ActiveFontLayer
{
    struct Glyph
    {
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // in the layer image
        int w = 0, h = 0;                             // drawn size
    };
    using Page = std::array<Glyph, 256>;

    const FontLayer* layer = nullptr;
    FontImagePtr image;
    bool scaled = false;
    float factor = 1.0f;
    std::array<std::shared_ptr<const Page>, 256> rects;
};

class ImageFont : public TMyFont
{
public:
    explicit ImageFont(const std::string& descriptorPath);
    // A font over data already read (its use count is raised).
    explicit ImageFont(std::shared_ptr<FontData> data);
    ~ImageFont() override;

    int StringWidth(const std::u16string& text) override;
    int StringWidthW(const std::u16string& text) override;
    int CharWidthW(char16_t c) override;
    int CharWidthKernW(char16_t c, char16_t previous) override;
    TMyFont* Duplicate() const override;

    virtual void Prepare();
    virtual int DrawString8Ex(int x, int y, const std::u16string& text, unsigned int argb, int unused,
                              std::vector<FontRect>* rects, int* width, bool draw);
    virtual int DrawStringWEx(int x, int y, const std::u16string& text, unsigned int argb, int unused,
                              std::vector<FontRect>* rects, int* width, bool draw);
    virtual int CharWidth8(char16_t c);
    virtual int CharWidthKern8(char16_t c, char16_t previous);
    virtual void DrawString8(int x, int y, const std::u16string& text, unsigned int argb, int unused,
                             bool draw = true);
    virtual void DrawStringW(int x, int y, const std::u16string& text, unsigned int argb, int unused,
                             bool draw = true);
    virtual void SetPointSize(int size);
    virtual int GetPointSize() const { return mPointSize; }
    virtual void SetScale(float scale);
    virtual int GetDefaultPointSize() const;
    virtual void AddTag(const std::string& tag);
    virtual void RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag) const;
    virtual std::u16string GetDefine(const std::string& name) const;
    virtual void EnsurePrepared();

    bool IsLoaded() const { return mData && mData->IsLoaded(); }
    const std::vector<ActiveFontLayer>& ActiveLayers() const { return mActive; }
    float GetScale() const { return mScale; }

private:
    ImageFont(const ImageFont& other);

    // One glyph laid out by Layout.
    struct Placed
    {
        const ActiveFontLayer* layer;
        const ActiveFontLayer::Glyph* glyph;
        int x, y;
        unsigned int argb;
        int order;
    };
    // Lays the string out; calls place for every glyph when given; answers
    // the width. Shared by measuring and drawing so both always agree.
    template <typename Place>
    int Layout(const std::u16string& text, bool eightBit, int x, int y, unsigned int argb, Place&& place);
    // Advance of c followed by next (0 = none).
    int Advance(char16_t c, char16_t next, bool hasNext, bool eightBit);
    char16_t Code(char16_t c, bool eightBit) const;
    int Draw(int x, int y, const std::u16string& text, unsigned int argb, std::vector<FontRect>* rects,
             int* width, bool draw, bool eightBit);

    std::shared_ptr<FontData> mData;
    int mPointSize = 0;
    std::vector<std::u16string> mTags;
    bool mPrepared = false;
    std::vector<ActiveFontLayer> mActive;
    float mScale = 1.0f;

    // Scratch storage of the drawing operations, kept between calls.
    std::vector<Placed> mPlaced;
    std::vector<const Placed*> mSorted;
};

// Packs a colour as the fonts take it.
inline unsigned int FontARGB(int r, int g, int b, int a)
{
    return static_cast<unsigned int>(a & 255) << 24 | static_cast<unsigned int>(r & 255) << 16 |
           static_cast<unsigned int>(g & 255) << 8 | static_cast<unsigned int>(b & 255);
}
