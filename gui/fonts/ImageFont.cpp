/*
 * Turns a shared font descriptor and a font's own point size, scale and tags into text
 * measurements and drawn glyphs. Prepare picks the descriptor layers that suit those settings and
 * works out their scaled glyph sizes; the setters only mark that result stale, and measuring or
 * drawing calls EnsurePrepared before using it. Layout walks a string over the active layers and
 * hands each glyph to a callback, with which Draw gathers glyphs before sorting them by order and
 * painting them. Advance repeats Layout's width rule for single characters.
 */
#include "gui/fonts/ImageFont.h"

#include "engine/text/StringUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

std::u16string TagKey(const std::string& tag)
{
    return ToUpperW(WidenBytes(tag));
}

bool Contains(const std::vector<std::u16string>& list, const std::u16string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Works on each 8-bit channel alone: multiply, divide by 255, add, cap at 255. A channel of 200
// with mult 128 and add 50 gives 25600 / 255 = 100, then 150. The cap keeps a sum from spilling
// into the next channel.
unsigned int MixColour(unsigned int argb, uint32_t mult, uint32_t add)
{
    unsigned int out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned int c = (argb >> shift) & 0xFF;
        const unsigned int m = (mult >> shift) & 0xFF;
        const unsigned int a = (add >> shift) & 0xFF;
        out |= std::min(255u, m * c / 255 + a) << shift;
    }
    return out;
}

// Layout works on free numbers from the descriptor and the caller (offsets,
// widths, spacing, scale), so it is done wide and the results are held at the
// ends of the int range: extreme values give extreme positions, never
// wrapped ones.
int Clamp(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// (int)(v x f), truncated toward zero, held in the int range; NaN gives 0.
int ScaleInt(long long v, float f)
{
    const float r = static_cast<float>(v) * f;
    if (std::isnan(r))
        return 0;
    // The limits are tested before the cast, since converting a float outside the int range is
    // undefined. As a float, 2147483647 rounds up to 2147483648, so equality must count as too
    // large.
    if (r >= 2147483647.0f)
        return INT_MAX;
    if (r <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(r);
}

} // namespace

ImageFont::ImageFont(const std::string& descriptorPath)
    : ImageFont(std::make_shared<FontData>())
{
    // The delegated constructor ran while the data was still unread, so the point size and the
    // active layers have to be taken again after loading.
    mData->Load(descriptorPath);
    mPointSize = mData->DefaultPointSize();
    Prepare();
    mPrepared = true;
}

ImageFont::ImageFont(std::shared_ptr<FontData> data) : mData(std::move(data))
{
    mPointSize = mData->DefaultPointSize();
    Prepare();
    mPrepared = true;
}

// The copied mActive entries point at layers owned by the FontData, which the copy keeps alive
// through its own mData. mPlaced and mSorted are not carried over, because their pointers lead
// into the other font's lists.
ImageFont::ImageFont(const ImageFont& other)
    : TMyFont(other), mData(other.mData), mPointSize(other.mPointSize), mTags(other.mTags),
      mPrepared(other.mPrepared), mActive(other.mActive), mScale(other.mScale)
{
}

ImageFont::~ImageFont() = default;

TMyFont* ImageFont::Duplicate() const
{
    return new ImageFont(*this);
}

// The rebuild waits for the next measuring or drawing call, so several settings in a row cost one
// Prepare. Until then the line metrics keep their old values.
void ImageFont::SetPointSize(int size)
{
    mPointSize = size;
    mPrepared = false;
}

void ImageFont::SetScale(float scale)
{
    mScale = scale;
    mPrepared = false;
}

int ImageFont::GetDefaultPointSize() const
{
    return mData->DefaultPointSize();
}

void ImageFont::AddTag(const std::string& tag)
{
    // Tags are held in upper case and at most once, so the single erase in RemoveTag is enough.
    // Adding a tag twice leaves the prepared layers valid.
    const auto key = TagKey(tag);
    if (Contains(mTags, key))
        return;
    mTags.push_back(key);
    mPrepared = false;
}

void ImageFont::RemoveTag(const std::string& tag)
{
    const auto it = std::find(mTags.begin(), mTags.end(), TagKey(tag));
    if (it == mTags.end())
        return;
    mTags.erase(it);
    mPrepared = false;
}

bool ImageFont::HasTag(const std::string& tag) const
{
    return Contains(mTags, TagKey(tag));
}

std::u16string ImageFont::GetDefine(const std::string& name) const
{
    const DataElement* value = mData->FindDefine(WidenBytes(name));
    return value ? DescParserW::ValueToString(value) : std::u16string();
}

void ImageFont::EnsurePrepared()
{
    if (mPrepared)
        return;
    Prepare();
    mPrepared = true;
}

// Rebuilds mActive and the line metrics from nothing. With unloaded data both stay empty, so
// strings measure 0.
void ImageFont::Prepare()
{
    mActive.clear();
    mAscent = mAscentPadding = mHeight = mLineSpacingOffset = 0;
    if (!mData->IsLoaded())
        return;
    bool first = true;
    for (const auto& owned : mData->Layers()) {
        const FontLayer& layer = *owned;
        // Both size limits are inclusive: a layer with 10 and 14 serves point sizes 10 to 14. A
        // maximum of -1 means no upper limit.
        if (layer.mMinPointSize > mPointSize)
            continue;
        if (layer.mMaxPointSize != -1 && layer.mMaxPointSize < mPointSize)
            continue;
        // The layer needs all of its required tags set and none of its excluded ones. An empty
        // required list passes.
        if (!std::all_of(layer.mRequiredTags.begin(), layer.mRequiredTags.end(),
                         [this](const std::u16string& t) { return Contains(mTags, t); }))
            continue;
        if (std::any_of(mTags.begin(), mTags.end(),
                        [&layer](const std::u16string& t) { return Contains(layer.mExcludedTags, t); }))
            continue;

        ActiveFontLayer active;
        active.layer = &layer;
        active.image = layer.mImage;
        // A layer with point size 0 has no size of its own, so it follows mScale alone. Otherwise
        // the factor also carries the size ratio: a 12 point layer in an 18 point font at scale 2
        // gets 2 * 18 / 12 = 3. The product starts with the float mScale, which keeps the division
        // from being an integer one.
        const bool unscaled = mScale == 1.0f && (layer.mPointSize == 0 || layer.mPointSize == mPointSize);
        active.scaled = !unscaled;
        active.factor = unscaled ? 1.0f
                                 : (layer.mPointSize ? mScale * mPointSize / layer.mPointSize : mScale);
        const float f = active.factor;
        // Scaled layers draw their glyphs from the layer image at the scaled size.
        for (int high = 0; high < 256; ++high) {
            const GlyphPage* page = layer.Page(high);
            if (!page)
                continue;
            auto rects = std::make_shared<ActiveFontLayer::Page>();
            for (int low = 0; low < 256; ++low) {
                const CharData& c = (*page)[low];
                auto& g = (*rects)[low];
                g.srcX = c.x;
                g.srcY = c.y;
                g.srcW = c.w;
                g.srcH = c.h;
                // Truncation can bring a small glyph to 0, as 1 pixel at factor 0.5 does; Draw
                // then paints nothing for it.
                g.w = active.scaled ? ScaleInt(c.w, f) : c.w;
                g.h = active.scaled ? ScaleInt(c.h, f) : c.h;
            }
            active.rects[high] = std::move(rects);
        }
        mActive.push_back(std::move(active));

        // The glyph height follows free offsets, and a scale may make any
        // metric large: each is held as the layer's own are.
        const int height = layer.mHeight ? layer.mHeight : layer.mGlyphHeight;
        mAscent = std::max(mAscent, FontMetric(ScaleInt(layer.mAscent, f)));
        mHeight = std::max(mHeight, FontMetric(ScaleInt(height, f)));
        const int padding = FontMetric(ScaleInt(layer.mAscentPadding, f));
        const int lineOffset = FontMetric(ScaleInt(layer.mLineSpacingOffset, f));
        // The first active layer sets the starting value, because 0 would distort the result:
        // paddings 3 and 5 must give 3, and line offsets -4 and -2 must give -2.
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? lineOffset : std::max(mLineSpacingOffset, lineOffset);
        first = false;
    }
}

// Gives the code used for glyph lookup. With eightBit, 0x0141 is cut to 0x41 and mapped; without
// it the code stays 0x0141, and just codes below 0x100 go through the map.
char16_t ImageFont::Code(char16_t c, bool eightBit) const
{
    if (eightBit)
        return mData->MapChar(static_cast<unsigned char>(c & 0xFF));
    return c < 0x100 ? mData->MapChar(static_cast<unsigned char>(c)) : c;
}

// Places each character's glyph from every active layer at the same pen position, then moves the
// pen by the largest advance. The result is the distance the pen moved, which may differ from the
// extent of the painted pixels. Characters without a glyph in any active layer take no room.
template <typename Place>
int ImageFont::Layout(const std::u16string& text, bool eightBit, int x, int y, unsigned int argb, Place&& place)
{
    long long pen = x;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = Code(text[i], eightBit);
        const bool hasNext = i + 1 < n;
        const char16_t next = hasNext ? Code(text[i + 1], eightBit) : 0;
        long long target = pen;
        for (const ActiveFontLayer& active : mActive) {
            const auto& rects = active.rects[c >> 8];
            if (!rects)
                continue;
            const FontLayer& layer = *active.layer;
            // Find cannot return null here: Prepare makes a rects page just where the layer has a
            // glyph page.
            const CharData& data = *layer.Find(c);
            if (!data.IsGlyph())
                continue;
            const auto& glyph = (*rects)[c & 0xFF];
            // Spacing and kerning belong to the gap between two characters, so the last one gets
            // neither.
            const long long between = hasNext ? static_cast<long long>(layer.mSpacing) + data.KerningTo(next) : 0;
            long long drawX, drawY, advance;
            if (!active.scaled) {
                drawX = pen + data.offsetX + layer.mOffsetX;
                drawY = static_cast<long long>(y) + data.offsetY - layer.mAscent + layer.mOffsetY;
                advance = data.width + between;
            } else {
                const float f = active.factor;
                drawX = pen + ScaleInt(static_cast<long long>(data.offsetX) + layer.mOffsetX, f);
                // The whole distance above y is scaled and truncated once. With y 100, ascent 10,
                // offsetY 3, no layer offset and factor 1.5, 7 becomes 10 and the glyph's top is
                // at 90.
                drawY = y - static_cast<long long>(
                                ScaleInt(static_cast<long long>(layer.mAscent) - data.offsetY - layer.mOffsetY, f));
                // Width and gap are truncated separately: width 5 and gap 1 at factor 1.5 give 7 +
                // 1 = 8, not 9. Advance must split them the same way.
                advance = static_cast<long long>(ScaleInt(data.width, f)) + (hasNext ? ScaleInt(between, f) : 0);
            }
            place(active, glyph, Clamp(drawX), Clamp(drawY), MixColour(argb, layer.mColorMult, layer.mColorAdd),
                  Clamp(static_cast<long long>(data.order) + layer.mBaseOrder));
            // From pen 100, advances of 8 and 10 lead to 110. A negative advance leaves the pen
            // where it is.
            target = std::max(target, pen + advance);
        }
        pen = target;
    }
    return Clamp(pen - x);
}

// Any change to the width rule in Layout has to be made here too, or the kerned character widths
// no longer add up to the string width.
int ImageFont::Advance(char16_t c, char16_t next, bool hasNext, bool eightBit)
{
    // The same rule as Layout, for one character.
    long long pen = 0;
    const char16_t code = Code(c, eightBit);
    const char16_t nextCode = hasNext ? Code(next, eightBit) : 0;
    for (const ActiveFontLayer& active : mActive) {
        if (!active.rects[code >> 8])
            continue;
        const FontLayer& layer = *active.layer;
        const CharData& data = *layer.Find(code);
        if (!data.IsGlyph())
            continue;
        const long long between = hasNext ? static_cast<long long>(layer.mSpacing) + data.KerningTo(nextCode) : 0;
        const long long advance = active.scaled
                                      ? static_cast<long long>(ScaleInt(data.width, active.factor)) +
                                            (hasNext ? ScaleInt(between, active.factor) : 0)
                                      : data.width + between;
        pen = std::max(pen, advance);
    }
    return Clamp(pen);
}

int ImageFont::StringWidthW(const std::u16string& text)
{
    EnsurePrepared();
    // The empty callback drops every glyph, so just the pen movement counts.
    return Layout(text, false, 0, 0, 0, [](auto&&...) {});
}

int ImageFont::StringWidth(const std::u16string& text)
{
    EnsurePrepared();
    return Layout(text, true, 0, 0, 0, [](auto&&...) {});
}

int ImageFont::CharWidthW(char16_t c)
{
    EnsurePrepared();
    return Advance(c, 0, false, false);
}

int ImageFont::CharWidth8(char16_t c)
{
    EnsurePrepared();
    return Advance(c, 0, false, true);
}

// Summed over a string with each character's predecessor, these widths add
// up exactly to the string's width, also with several layers.
int ImageFont::CharWidthKernW(char16_t c, char16_t previous)
{
    EnsurePrepared();
    if (!previous)
        return Advance(c, 0, false, false);
    // Adds to the character's own width the change it causes in its predecessor's advance. If A is
    // 10 wide alone but 8 before V, and V is 9, V counts as 8 - 10 + 9 = 7; with A's 10 that makes
    // 17, the width of "AV".
    return Clamp(static_cast<long long>(Advance(previous, c, true, false)) - Advance(previous, 0, false, false) +
                 Advance(c, 0, false, false));
}

int ImageFont::CharWidthKern8(char16_t c, char16_t previous)
{
    EnsurePrepared();
    if (!previous)
        return Advance(c, 0, false, true);
    return Clamp(static_cast<long long>(Advance(previous, c, true, true)) - Advance(previous, 0, false, true) +
                 Advance(c, 0, false, true));
}

int ImageFont::Draw(int x, int y, const std::u16string& text, unsigned int argb, std::vector<FontRect>* rects,
                    int* width, bool draw, bool eightBit)
{
    EnsurePrepared();
    // mPlaced and mSorted are reused between calls, so two Draw calls on one font must not
    // overlap.
    mPlaced.clear();
    if (rects)
        rects->clear();
    if (!mData->IsLoaded()) {
        if (width)
            *width = 0;
        return 0;
    }
    const int laidOut = Layout(text, eightBit, x, y, argb,
                               [&](const ActiveFontLayer& layer, const ActiveFontLayer::Glyph& glyph, int gx, int gy,
                                   unsigned int colour, int order) {
                                   // Rectangles are recorded per layer glyph, also for empty
                                   // glyphs and when draw is false, so their number need not match
                                   // the characters in the text.
                                   if (rects)
                                       rects->push_back({gx, gy, glyph.w, glyph.h});
                                   // Orders are held to 0 to 255 so that each has a slot in the
                                   // counting sort below.
                                   if (draw && glyph.w > 0 && glyph.h > 0)
                                       mPlaced.push_back({&layer, &glyph, gx, gy, colour,
                                                          std::clamp(order, 0, 255)});
                               });
    if (width)
        *width = laidOut;
    if (draw && !mPlaced.empty()) {
        // Counting sort by order: each bucket keeps string order.
        std::array<int, 257> start{};
        // Counting one slot up makes start[o], after the running sum, the number of glyphs with a
        // lower order, which is the first index for o. Orders 1, 0, 1 give start[0] = 0 and
        // start[1] = 1, so the second glyph is painted first, then the first and the third.
        for (const Placed& p : mPlaced)
            ++start[p.order + 1];
        for (int i = 1; i < 257; ++i)
            start[i] += start[i - 1];
        mSorted.assign(mPlaced.size(), nullptr);
        // These pointers stay valid because mPlaced no longer grows once Layout has returned.
        for (const Placed& p : mPlaced)
            mSorted[start[p.order]++] = &p;
        for (const Placed* p : mSorted) {
            const auto& g = *p->glyph;
            DrawFontGlyph(p->layer->image, {g.srcX, g.srcY, g.srcW, g.srcH, static_cast<float>(p->x),
                                            static_cast<float>(p->y), static_cast<float>(g.w),
                                            static_cast<float>(g.h), p->argb});
        }
    }
    return laidOut;
}

// Codes from 0x100 up reach their own glyph pages here, while DrawString8Ex looks at the low byte
// alone.
int ImageFont::DrawStringWEx(int x, int y, const std::u16string& text, unsigned int argb, int,
                             std::vector<FontRect>* rects, int* width, bool draw)
{
    return Draw(x, y, text, argb, rects, width, draw, false);
}

int ImageFont::DrawString8Ex(int x, int y, const std::u16string& text, unsigned int argb, int,
                             std::vector<FontRect>* rects, int* width, bool draw)
{
    return Draw(x, y, text, argb, rects, width, draw, true);
}

// The null pointers tell Draw to skip the rectangle list and the width.
void ImageFont::DrawStringW(int x, int y, const std::u16string& text, unsigned int argb, int, bool draw)
{
    Draw(x, y, text, argb, nullptr, nullptr, draw, false);
}

void ImageFont::DrawString8(int x, int y, const std::u16string& text, unsigned int argb, int, bool draw)
{
    Draw(x, y, text, argb, nullptr, nullptr, draw, true);
}
