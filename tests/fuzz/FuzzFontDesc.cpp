// Font descriptor language. The input is descriptor text read as if it were
// "fonts/fuzz.fnt" (layer images are looked up beside it, in the game's
// assets/fonts/); data that loads is turned into a font that measures and
// lays out text at several sizes, scales and tags.
#include "fuzz/FuzzEnv.h"
#include "gui/fonts/FontData.h"
#include "gui/fonts/ImageFont.h"
#include "gui/TextWidgets.h"

#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSetUpWithRenderer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzAssetsFolder assets;
    auto fontData = std::make_shared<FontData>();
    const bool loaded =
        fontData->LoadText(std::string(reinterpret_cast<const char*>(data), size), "fonts/fuzz.fnt");
    FUZZ_CHECK(loaded == fontData->IsLoaded());
    if (!loaded)
        return 0;

    ImageFont font(fontData);
    // Every code the input names, plus a few fixed ones.
    std::u16string text = u"Ag\u00e9\u4e2d ";
    for (size_t i = 0; i + 1 < size && text.size() < 64; i += 7)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

    const int sizes[] = {font.GetDefaultPointSize(), 1, 12, 40};
    const float scales[] = {1.0f, 0.5f, 2.0f};
    for (int pointSize : sizes) {
        for (float scale : scales) {
            font.SetPointSize(pointSize);
            font.SetScale(scale);
            const int measured = font.StringWidthW(text);
            std::vector<FontRect> rects;
            int width = -1;
            font.DrawStringWEx(0, 20, text, 0xFFFFFFFFu, 0, &rects, &width, true);
            FUZZ_CHECK(width == measured);
            font.StringWidth(text);
            font.DrawString8Ex(0, 20, text, 0x80FF0000u, 0, &rects, &width, false);
            font.CharWidthKernW(text[0], text.back());
        }
    }
    // A caption in the font, on one line and wrapped: its layout reads the
    // ascent and the line spacing.
    for (bool wrapped : {false, true}) {
        TSimpleTextImage caption;
        caption.SetFontPtr(&font);
        caption.SetWideText(text);
        caption.wrap = wrapped;
        caption.DrawSelf();
    }
    font.AddTag("bold");
    font.StringWidthW(text);
    font.RemoveTag("bold");
    font.GetDefine("x");
    std::unique_ptr<TMyFont> copy(font.Duplicate());
    copy->StringWidthW(text);
    return 0;
}
