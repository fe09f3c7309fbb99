#pragma once
// The data of a bitmap font, read from a font descriptor file: layers with
// per-character glyph records, a character map for 8-bit codes, named
// definitions and the layer images. Shared by the fonts made from it.
#include "gui/fonts/DescParser.h"
#include "gui/fonts/FontImage.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FontData;

// A font's ascent, ascent padding, height and line spacing offset lie within
// this many pixels of 0, as the sizes of the widgets that place its lines
// do: a line placed from a few of them and a widget's edge stays within int.
constexpr int kMaxFontMetric = 1 << 20;

inline int FontMetric(long long value)
{
    return static_cast<int>(value < -kMaxFontMetric ? -kMaxFontMetric : value > kMaxFontMetric ? kMaxFontMetric : value);
}

struct CharData
{
    int x = 0, y = 0, w = 0, h = 0;  // glyph rectangle in the layer image
    int offsetX = 0, offsetY = 0;     // top-left corner relative to pen and line top
    // Kerning tables indexed by the high byte of the following character;
    // each holds signed values indexed by its low byte.
    std::vector<std::unique_ptr<std::array<int8_t, 256>>> kerning;
    int width = 0;  // advance before spacing and kerning
    int order = 0;  // drawing order within a string

    // Kerning for the following character (0 when none stored).
    int KerningTo(char16_t next) const
    {
        const size_t page = next >> 8;
        if (page >= kerning.size() || !kerning[page])
            return 0;
        return (*kerning[page])[next & 0xFF];
    }
    void SetKerning(char16_t next, int value);
    // A character the layer has no data for neither advances nor draws.
    bool IsGlyph() const { return width != 0 || w != 0 || h != 0; }
};

using GlyphPage = std::array<CharData, 256>;

class FontLayer
{
public:
    explicit FontLayer(FontData* owner) : mOwner(owner) {}
    // Copies every setting of another layer, but no glyph pages.
    FontLayer(FontData* owner, const FontLayer& settings);

    const CharData* Find(char16_t c) const
    {
        const auto& page = mPages[c >> 8];
        return page ? &(*page)[c & 0xFF] : nullptr;
    }
    bool HasPage(char16_t c) const { return mPages[c >> 8] != nullptr; }
    const GlyphPage* Page(int high) const { return mPages[high].get(); }
    // The record of c, creating its page when missing.
    CharData& At(char16_t c);
    void RecomputeGlyphHeight();

    FontData* mOwner;
    std::vector<std::u16string> mRequiredTags;
    std::vector<std::u16string> mExcludedTags;
    std::array<std::unique_ptr<GlyphPage>, 256> mPages;
    uint32_t mColorMult = 0xFFFFFFFFu;
    uint32_t mColorAdd = 0;
    FontImagePtr mImage;
    int mDrawMode = -1;
    int mOffsetX = 0, mOffsetY = 0;
    int mSpacing = 0;
    int mMinPointSize = -1, mMaxPointSize = -1;
    int mPointSize = 0;
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mGlyphHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;
};

class FontData : public DescParserW
{
public:
    FontData();
    ~FontData() override;

    // Reads the descriptor once. Answers whether the data is loaded; a
    // descriptor that fails is logged with its path and the reason.
    bool Load(const std::string& path);
    // Reads descriptor text from memory; path names the folder for images.
    bool LoadText(const std::string& bytes, const std::string& path);

    bool Error(const std::u16string& text) override;

    // The image names the script's "LayerSetImage" commands give (as written,
    // joined to the descriptor's folder), for decoding them ahead of time.
    static std::vector<std::string> ImageNamesOf(const DescScript& script, const std::string& descriptorPath);

    // The layer named by a single value (names compared without case).
    bool GetLayer(const DataElement* value, FontLayer*& layer);

    bool IsLoaded() const { return mLoaded; }
    int DefaultPointSize() const { return mDefaultPointSize; }
    unsigned char MapChar(unsigned char c) const { return mCharMap[c]; }
    const std::list<std::unique_ptr<FontLayer>>& Layers() const { return mLayers; }
    const std::string& Path() const { return mPath; }

protected:
    bool ExecuteCommand(const ListDataElement& command) override;

private:
    bool AddLayer(const std::u16string& name, std::unique_ptr<FontLayer> layer);
    bool LoadLayerImage(FontLayer& layer, const std::u16string& file);
    static std::string LayerImagePath(const std::u16string& file, const std::string& descriptorPath);
    void LogFailure();

    bool mLoaded = false;
    int mDefaultPointSize = 0;
    std::array<unsigned char, 256> mCharMap{};
    std::map<std::string, FontImagePtr> mImageCache;
    std::list<std::unique_ptr<FontLayer>> mLayers;
    std::map<std::u16string, FontLayer*> mLayerNames;
    std::string mPath;
};
