/*
 * Widgets measure and draw through this base class, whose defaults make a font that has no size
 * and draws nothing. The single-character measures build a one-unit string and call the string
 * measures, so a derived font that overrides only those still gets character widths. Descent and
 * line spacing are worked out on demand from the protected metrics, which derived fonts set.
 */
#pragma once
// The font interface the widgets measure and draw text through.
#include <string>

class TMyFont
{
public:
    virtual ~TMyFont() = default;

    virtual int GetAscent() const { return mAscent; }
    virtual int GetAscentPadding() const { return mAscentPadding; }
    virtual int GetDescent() const { return mHeight - mAscent; }
    virtual int GetHeight() const { return mHeight; }
    virtual int GetLineSpacingOffset() const { return mLineSpacingOffset; }
    virtual int GetLineSpacing() const { return mHeight + mLineSpacingOffset; }
    virtual int StringWidth(const std::u16string& /*text*/) { return 0; }
    virtual int CharWidth(char16_t c) { return StringWidth(std::u16string(1, c)); }
    virtual int CharWidthAlias(char16_t c) { return CharWidth(c); }
    virtual int StringWidthW(const std::u16string& /*text*/) { return 0; }
    virtual int CharWidthW(char16_t c) { return StringWidthW(std::u16string(1, c)); }
    // Goes through CharWidth and so StringWidth, not StringWidthW, and ignores the previous
    // character.
    virtual int CharWidthKernW(char16_t c, char16_t /*previous*/) { return CharWidth(c); }
    virtual void DrawText(int /*x*/, int /*y*/, const std::u16string& /*text*/, unsigned int /*argb*/,
                          int /*unused*/) {}
    virtual TMyFont* Duplicate() const { return nullptr; }

protected:
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
};
