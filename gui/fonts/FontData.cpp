/*
 * Builds a font from its descriptor: each command creates a layer or changes one, filling in its
 * image, metrics, glyph rectangles, offsets, widths and kerning. Load and LoadText pass the
 * descriptor to the base parser, which calls ExecuteCommand once per command. mLayers owns the
 * layers, and mLayerNames points into it for look-up by name. Order matters: a layer must exist
 * before a command names it, and its image must be set before its image map. The first error stops
 * the run and is logged with its line.
 */
#include "gui/fonts/FontData.h"

#include "engine/files/Log.h"
#include "engine/text/Utf.h"
#include "engine/text/StringUtils.h"
#include "engine/work/WorkerWait.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace {

const std::u16string kInvalidCount = u"Invalid Number of Parameters";
// Also compared by LogFailure to recognise a failed image load, so it must reach mErrorText
// unchanged.
const std::u16string kImageNotLoaded = u"Failed to Load Image";
const std::u16string kInvalidType = u"Invalid Paramater Type";
const std::u16string kSizeMismatch = u"List Size Mismatch";

// Gives null both for an absent value and for a list, so callers need one test. The pointer refers
// into the element and lasts no longer than it.
const std::u16string* SingleText(const DataElement* value)
{
    if (!value || value->IsList())
        return nullptr;
    return &static_cast<const SingleDataElementW*>(value)->Text();
}

// The text goes straight to the number parser; definitions are not looked up, so a command read
// this way needs the number itself.
bool SingleInt(const DataElement* value, int& out)
{
    const std::u16string* text = SingleText(value);
    return text && ParseIntW(*text, out);
}

// Needs four values in the order red, green, blue, alpha, which callers check first. Fractions are
// cut off, not rounded: (1, 0.5, 0, 1) gives 255, 127, 0, 255 and so 0xFFFF7F00. The mask keeps a
// channel from spilling into its neighbours.
uint32_t ToArgb(const std::vector<float>& rgba)
{
    const auto channel = [](float v) { return static_cast<uint32_t>(static_cast<int>(v * 255.0f)) & 0xFFu; };
    return channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

} // namespace

void CharData::SetKerning(char16_t next, int value)
{
    // The high byte picks a page and the low byte a slot in it, so memory is spent only on pages
    // in use. For 0x0416 that is page 4, slot 0x16. The value is kept in eight signed bits, so it
    // has to lie between -128 and 127 to come back unchanged.
    const size_t page = next >> 8;
    if (kerning.size() <= page)
        kerning.resize(page + 1);
    if (!kerning[page]) {
        kerning[page] = std::make_unique<std::array<int8_t, 256>>();
        kerning[page]->fill(0);
    }
    (*kerning[page])[next & 0xFF] = static_cast<int8_t>(value);
}

// Takes over settings, tags and image but not mPages, so the new layer needs its own glyph
// commands. mGlyphHeight is carried over and stands until an image map recomputes it. A setting
// added to the class must be added here too, or copies lose it.
FontLayer::FontLayer(FontData* owner, const FontLayer& s)
    : mOwner(owner), mRequiredTags(s.mRequiredTags), mExcludedTags(s.mExcludedTags),
      mColorMult(s.mColorMult), mColorAdd(s.mColorAdd), mImage(s.mImage), mDrawMode(s.mDrawMode),
      mOffsetX(s.mOffsetX), mOffsetY(s.mOffsetY), mSpacing(s.mSpacing),
      mMinPointSize(s.mMinPointSize), mMaxPointSize(s.mMaxPointSize), mPointSize(s.mPointSize),
      mAscent(s.mAscent), mAscentPadding(s.mAscentPadding), mHeight(s.mHeight),
      mGlyphHeight(s.mGlyphHeight), mLineSpacingOffset(s.mLineSpacingOffset), mBaseOrder(s.mBaseOrder)
{
}

CharData& FontLayer::At(char16_t c)
{
    // Creates the page when it is absent, so this is no mere look-up: asking for one character
    // makes room for 256. Character 0x0141 lands in page 1, slot 0x41.
    auto& page = mPages[c >> 8];
    if (!page)
        page = std::make_unique<GlyphPage>();
    return (*page)[c & 0xFF];
}

void FontLayer::RecomputeGlyphHeight()
{
    // Scans every glyph again instead of keeping a running maximum, because a new map may shrink
    // the tallest one. Heights 20 and 18 with offsets -3 and 2 give 17 and 20, so the result is
    // 20. Starting from zero keeps it from going negative.
    long long height = 0;
    for (const auto& page : mPages) {
        if (!page)
            continue;
        for (const auto& glyph : *page)
            height = std::max(height, static_cast<long long>(glyph.h) + glyph.offsetY);
    }
    // Offsets are free numbers: hold the sum at the end of the int range.
    mGlyphHeight = static_cast<int>(std::min<long long>(height, INT_MAX));
}

FontData::FontData()
{
    // Characters map to themselves until SETCHARMAP changes them.
    SetOptions(kSemicolonEndsCommand);
    for (int i = 0; i < 256; ++i)
        mCharMap[i] = static_cast<unsigned char>(i);
}

FontData::~FontData() = default;

bool FontData::Load(const std::string& path)
{
    // A loaded font is not read again. After a failure mLoaded stays false, so a later call tries
    // once more, though commands that ran before the error have already taken effect.
    if (mLoaded)
        return true;
    ClearError();
    // Must be set before reading, as image paths are built from the descriptor's directory while
    // the commands run.
    mPath = path;
    mLoaded = ReadFile(path);
    if (!mLoaded)
        LogFailure();
    return mLoaded;
}

bool FontData::LoadText(const std::string& bytes, const std::string& path)
{
    if (mLoaded)
        return true;
    ClearError();
    // The path is not opened here; it serves to find the images and to name the font in the log.
    mPath = path;
    mLoaded = ReadText(bytes);
    if (!mLoaded)
        LogFailure();
    return mLoaded;
}

void FontData::LogFailure()
{
    if (mErrorText == u"Failed to open file")
        return;  // already logged by the reader
    // An image given up for a quit says nothing about the file.
    if (mErrorText == kImageNotLoaded && QuitGaveUpLoads())
        return;
    TLog::Instance()->Printf("error in font file %s line %d: %s", mPath.c_str(), mLineNumber,
                             Utf16ToUtf8(mErrorText).c_str());
}

// Helpers report a precise reason first, and the broader one their caller adds is ignored: an
// undefined name in a list is logged as such, not as an invalid type. The text must therefore be
// cleared before each run, as RunScript does.
bool FontData::Error(const std::u16string& text)
{
    // The first error of a command is its reason; later ones follow from it.
    if (mErrorText.empty())
        mErrorText = text;
    return false;
}

bool FontData::GetLayer(const DataElement* value, FontLayer*& layer)
{
    layer = nullptr;
    const std::u16string* text = SingleText(value);
    if (!text)
        return Error(kInvalidType);
    // Names are compared upper-cased but with any quotes left in, so a layer created under a
    // quoted name must be quoted in later commands too. The pointer handed out is owned by
    // mLayers.
    const auto it = mLayerNames.find(ToUpperW(*text));
    if (it == mLayerNames.end())
        return Error(u"Undefined Layer");
    layer = it->second;
    return true;
}

bool FontData::AddLayer(const std::u16string& name, std::unique_ptr<FontLayer> layer)
{
    FontLayer* raw = layer.get();
    mLayers.push_back(std::move(layer));
    const auto key = ToUpperW(name);
    // The name stays with the first layer, so later commands using it go on changing that one and
    // not the layer just added.
    if (mLayerNames.count(key)) {
        // The layer is kept (fonts use it) but can't be reached by name.
        TLog::Instance()->Printf("font file %s: Layer Already Exists (%s)", mPath.c_str(),
                                 Utf16ToUtf8(name).c_str());
        return true;
    }
    mLayerNames[key] = raw;
    return true;
}

// Shared by the loader and ImageNamesOf, so both form the same path for the same file.
std::string FontData::LayerImagePath(const std::u16string& file, const std::string& descriptorPath)
{
    return CombinePath(Utf16ToUtf8(file), GetDirectory(descriptorPath, false));
}

std::vector<std::string> FontData::ImageNamesOf(const DescScript& script, const std::string& descriptorPath)
{
    std::vector<std::string> names;
    for (const DescScript::Command& command : script.commands) {
        // Works on the tokens without running anything, so definitions are not looked up: a file
        // given through a defined name comes out as that name's own text.
        const std::u16string* name = SingleText(command.tokens.Get(0));
        const std::u16string* file = SingleText(command.tokens.Get(2));
        if (command.tokens.Size() == 3 && name && file && ToUpperW(*name) == u"LAYERSETIMAGE")
            names.push_back(LayerImagePath(Unquote(*file), descriptorPath));
    }
    return names;
}

bool FontData::LoadLayerImage(FontLayer& layer, const std::u16string& file)
{
    const std::string path = LayerImagePath(file, mPath);
    // Layers naming the same path share one image. A failed load is not cached and leaves the
    // layer's image as it was.
    auto cached = mImageCache.find(path);
    if (cached == mImageCache.end()) {
        FontImagePtr image = LoadFontImage(path);
        if (!image)
            return Error(kImageNotLoaded);
        cached = mImageCache.emplace(path, std::move(image)).first;
    }
    layer.mImage = cached->second;
    return true;
}

// Expects a non-empty command whose first token is a single value, which RunScript and
// ParseCommand check. The helpers below capture the command and do the shared checks; then the
// name is compared in turn, and each branch returns its own result.
bool FontData::ExecuteCommand(const ListDataElement& command)
{
    const std::u16string name = ToUpperW(static_cast<const SingleDataElementW*>(command.Get(0))->Text());
    const size_t params = command.Size() - 1;
    // Counts from the first value after the command name, so param(0) is the layer in most
    // commands.
    const auto param = [&command](size_t i) { return command.Get(i + 1); };
    const auto expect = [&](size_t n) { return params == n || Error(kInvalidCount); };

    // Reads the layer and then runs the body; the count includes the layer.
    const auto withLayer = [&](size_t n, const std::function<bool(FontLayer&)>& body) {
        if (!expect(n))
            return false;
        FontLayer* layer = nullptr;
        if (!GetLayer(param(0), layer))
            return false;
        // The body runs only once the count and the layer are known to be right, so it may use
        // every parameter up to n - 1.
        return body(*layer);
    };
    const auto layerInt = [&](int FontLayer::*member) {
        return withLayer(2, [&](FontLayer& layer) {
            int value = 0;
            if (!SingleInt(param(1), value))
                return Error(kInvalidType);
            layer.*member = value;
            return true;
        });
    };
    // A line metric, held within kMaxFontMetric.
    const auto layerMetric = [&](int FontLayer::*member) {
        return withLayer(2, [&](FontLayer& layer) {
            int value = 0;
            if (!SingleInt(param(1), value))
                return Error(kInvalidType);
            layer.*member = FontMetric(value);
            return true;
        });
    };
    // A list of single characters.
    const auto readChars = [&](const DataElement* value, std::vector<char16_t>& chars, bool& badElement) {
        std::vector<std::u16string> texts;
        if (!GetStringList(value, texts))
            return Error(kInvalidType);
        chars.clear();
        for (const auto& text : texts) {
            if (text.size() != 1) {
                // The placeholder keeps later characters lined up with the list beside them. With
                // (a, bc, d) and widths (5, 6, 7), a gets 5 and d gets 7, and the command then
                // fails because of bc. Size is in UTF-16 units, so a character needing two of them
                // is a bad element as well.
                badElement = true;
                chars.push_back(0xFFFF);
            } else {
                chars.push_back(text[0]);
            }
        }
        return true;
    };
    // A list (or definition) of integer lists of exactly n values.
    const auto readTuples = [&](const DataElement* value, size_t n, std::vector<std::vector<int>>& out,
                                bool& badElement) {
        ListDataElement list;
        if (!ResolveElement(value, list))
            return Error(kInvalidType);
        out.clear();
        for (size_t i = 0; i < list.Size(); ++i) {
            std::vector<int> numbers;
            // A tuple of the wrong length becomes an empty one to hold its place. GetIntList
            // resolves the inner list a second time, so its numbers count twice towards
            // kMaxResolvedElements.
            if (!GetIntList(list.Get(i), numbers) || numbers.size() != n) {
                badElement = true;
                numbers.clear();
            }
            out.push_back(std::move(numbers));
        }
        return true;
    };
    const auto perChar = [&](const std::function<bool(FontLayer&, char16_t, size_t)>& apply) {
        return withLayer(3, [&](FontLayer& layer) {
            std::vector<char16_t> chars;
            bool bad = false;
            if (!readChars(param(1), chars, bad))
                return false;
            std::vector<int> values;
            if (!GetIntList(param(2), values))
                return Error(kInvalidType);
            // Compared before anything is stored, so a mismatch leaves the layer untouched.
            if (values.size() != chars.size())
                return Error(kSizeMismatch);
            for (size_t i = 0; i < chars.size(); ++i)
                if (chars[i] != 0xFFFF)
                    apply(layer, chars[i], static_cast<size_t>(values[i]));
            // The good characters have been applied by now; the bad one still fails the command
            // and so the load.
            return bad ? Error(kInvalidType) : true;
        });
    };
    const auto colour = [&](uint32_t FontLayer::*member) {
        return withLayer(2, [&](FontLayer& layer) {
            std::vector<float> rgba;
            if (!GetFloatList(param(1), rgba) || rgba.size() != 4)
                return Error(kInvalidType);
            layer.*member = ToArgb(rgba);
            return true;
        });
    };
    const auto tags = [&](std::vector<std::u16string> FontLayer::*member) {
        return withLayer(2, [&](FontLayer& layer) {
            std::vector<std::u16string> texts;
            if (!GetStringList(param(1), texts))
                return Error(kInvalidType);
            // Tags are added to those the layer has, including any copied from a source layer;
            // repeating the command doesn't replace them.
            for (const auto& tag : texts)
                (layer.*member).push_back(ToUpperW(tag));
            return true;
        });
    };

    if (name == u"DEFINE") {
        if (!expect(2))
            return false;
        const std::u16string* defName = SingleText(param(0));
        // ResolveList tests for literals before it looks up names, so a definition named like a
        // number or a quoted text could not be used in a list.
        if (!defName || defName->empty() || IsLiteral(*defName))
            return Error(kInvalidType);
        // Erased before the value is read, so a definition can't build on its own former value:
        // defining A as (A 1) fails to dereference A. It also means that other below can't be the
        // entry being replaced.
        mDefines.erase(ToUpperW(*defName));
        const DataElement* value = param(1);
        if (value->IsList()) {
            auto resolved = std::make_unique<ListDataElement>();
            if (!ResolveList(*static_cast<const ListDataElement*>(value), *resolved))
                return false;
            // Stored fully resolved, so redefining a name used inside it later doesn't change this
            // list.
            StoreDefine(*defName, std::move(resolved));
        } else if (const DataElement* other = FindDefine(*SingleText(value))) {
            // A copy counts as the lists resolved from it do.
            ListDataElement counted;
            if (!CountResolved(counted, ListDataElement::ElementsIn(*other)))
                return false;
            StoreDefine(*defName, other->Clone());
        } else {
            // A word that is not a definition is kept as text, quotes included, and is no error
            // here, though it would be one inside a list.
            StoreDefine(*defName, value->Clone());
        }
        return true;
    }
    if (name == u"CREATEHORZSPANRECTLIST") {
        if (!expect(3))
            return false;
        const std::u16string* defName = SingleText(param(0));
        std::vector<int> rect, widths;
        if (!defName || !GetIntList(param(1), rect) || rect.size() != 4 || !GetIntList(param(2), widths))
            return Error(kInvalidType);
        auto list = std::make_unique<ListDataElement>();
        // Lays rectangles side by side from the left edge. The third number of the rectangle is
        // not used, as each width comes from the list: (10, 0, 0, 16) with widths (5, 7) gives
        // (10, 0, 5, 16) and (15, 0, 7, 16). The wider type lets the sum pass the int range
        // without overflowing, so the check in the loop can catch it.
        long long x = rect[0];
        for (int w : widths) {
            // A rectangle whose x does not fit an int is not a number we can hold.
            if (x < INT_MIN || x > INT_MAX)
                return Error(kInvalidType);
            auto item = std::make_unique<ListDataElement>();
            for (long long v : {x, static_cast<long long>(rect[1]), static_cast<long long>(w),
                                static_cast<long long>(rect[3])})
                item->Add(std::make_unique<SingleDataElementW>(Utf8ToUtf16(std::to_string(v))));
            list->Add(std::move(item));
            x += w;
        }
        StoreDefine(*defName, std::move(list));
        return true;
    }
    if (name == u"SETDEFAULTPOINTSIZE") {
        if (!expect(1))
            return false;
        if (!SingleInt(param(0), mDefaultPointSize))
            return Error(kInvalidType);
        return true;
    }
    if (name == u"SETCHARMAP") {
        if (!expect(2))
            return false;
        std::vector<char16_t> from, to;
        bool bad = false;
        if (!readChars(param(0), from, bad) || !readChars(param(1), to, bad))
            return false;
        if (from.size() != to.size())
            return Error(kSizeMismatch);
        // A pair is stored only when both sides are single characters; when a character is listed
        // twice, the later pair wins.
        for (size_t i = 0; i < from.size(); ++i)
            if (from[i] != 0xFFFF && to[i] != 0xFFFF)
                mCharMap[from[i] & 0xFF] = static_cast<unsigned char>(to[i] & 0xFF);
        return bad ? Error(kInvalidType) : true;
    }
    if (name == u"CREATELAYER" || name == u"CREATELAYERFROM") {
        const bool from = name == u"CREATELAYERFROM";
        if (!expect(from ? 2 : 1))
            return false;
        const std::u16string* layerName = SingleText(param(0));
        if (!layerName)
            return Error(kInvalidType);
        if (!from)
            return AddLayer(*layerName, std::make_unique<FontLayer>(this));
        FontLayer* source = nullptr;
        if (!GetLayer(param(1), source))
            return false;
        // The new name comes first and the source second, and the source must have been created
        // already.
        return AddLayer(*layerName, std::make_unique<FontLayer>(this, *source));
    }
    if (name == u"LAYERREQUIRETAGS")
        return tags(&FontLayer::mRequiredTags);
    if (name == u"LAYEREXCLUDETAGS")
        return tags(&FontLayer::mExcludedTags);
    if (name == u"LAYERPOINTRANGE") {
        return withLayer(3, [&](FontLayer& layer) {
            int lo = 0, hi = 0;
            // Both numbers are read before either is stored, so a bad one leaves the old range in
            // place.
            if (!SingleInt(param(1), lo) || !SingleInt(param(2), hi))
                return Error(kInvalidType);
            layer.mMinPointSize = lo;
            layer.mMaxPointSize = hi;
            return true;
        });
    }
    if (name == u"LAYERSETPOINTSIZE")
        return layerInt(&FontLayer::mPointSize);
    if (name == u"LAYERSETIMAGE") {
        return withLayer(2, [&](FontLayer& layer) {
            std::u16string file;
            // Accepts a quoted name, a bare one or a definition holding one.
            if (!GetString(param(1), file))
                return Error(kInvalidType);
            return LoadLayerImage(layer, file);
        });
    }
    if (name == u"LAYERSETDRAWMODE") {
        return withLayer(2, [&](FontLayer& layer) {
            int mode = 0;
            if (!SingleInt(param(1), mode) || (mode != 0 && mode != 1))
                return Error(kInvalidType);
            layer.mDrawMode = mode;
            return true;
        });
    }
    if (name == u"LAYERSETCOLORMULT")
        return colour(&FontLayer::mColorMult);
    if (name == u"LAYERSETCOLORADD")
        return colour(&FontLayer::mColorAdd);
    if (name == u"LAYERSETASCENT")
        return layerMetric(&FontLayer::mAscent);
    if (name == u"LAYERSETASCENTPADDING")
        return layerMetric(&FontLayer::mAscentPadding);
    if (name == u"LAYERSETLINESPACINGOFFSET")
        return layerMetric(&FontLayer::mLineSpacingOffset);
    if (name == u"LAYERSETSPACING")
        return layerInt(&FontLayer::mSpacing);
    if (name == u"LAYERSETBASEORDER")
        return layerInt(&FontLayer::mBaseOrder);
    if (name == u"LAYERSETOFFSET") {
        return withLayer(2, [&](FontLayer& layer) {
            std::vector<int> xy;
            if (!GetIntList(param(1), xy) || xy.size() != 2)
                return Error(kInvalidType);
            layer.mOffsetX = xy[0];
            layer.mOffsetY = xy[1];
            return true;
        });
    }
    if (name == u"LAYERSETCHARWIDTHS")
        return perChar([](FontLayer& layer, char16_t c, size_t v) {
            layer.At(c).width = static_cast<int>(v);
            return true;
        });
    if (name == u"LAYERSETCHARORDERS")
        return perChar([](FontLayer& layer, char16_t c, size_t v) {
            layer.At(c).order = static_cast<int>(v);
            return true;
        });
    if (name == u"LAYERSETIMAGEMAP" || name == u"LAYERSETCHAROFFSETS") {
        const bool map = name == u"LAYERSETIMAGEMAP";
        return withLayer(3, [&](FontLayer& layer) {
            // The rectangles are checked against the image's size, so the image has to be set
            // first. Offsets need no image.
            if (map && !layer.mImage)
                return Error(u"Layer image not set");
            std::vector<char16_t> chars;
            bool bad = false;
            if (!readChars(param(1), chars, bad))
                return false;
            std::vector<std::vector<int>> tuples;
            if (!readTuples(param(2), map ? 4 : 2, tuples, bad))
                return false;
            if (tuples.size() != chars.size())
                return Error(kSizeMismatch);
            for (size_t i = 0; i < chars.size(); ++i) {
                const auto& t = tuples[i];
                // Either mark means a bad element, recorded in bad; the glyph is skipped and the
                // rest are still set.
                if (chars[i] == 0xFFFF || t.empty())
                    continue;
                if (map) {
                    // Sums are made in a wider type so that large numbers can't overflow past the
                    // check. A rectangle may touch the edge: in an image 256 wide, x 250 with
                    // width 6 fits and width 7 fails. Glyphs set before a failing one keep their
                    // new values.
                    if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[3] < 0 ||
                        static_cast<long long>(t[0]) + t[2] > layer.mImage->Width() ||
                        static_cast<long long>(t[1]) + t[3] > layer.mImage->Height())
                        return Error(u"Image rectangle out of bounds");
                    CharData& glyph = layer.At(chars[i]);
                    glyph.x = t[0];
                    glyph.y = t[1];
                    glyph.w = t[2];
                    glyph.h = t[3];
                } else {
                    CharData& glyph = layer.At(chars[i]);
                    glyph.offsetX = t[0];
                    glyph.offsetY = t[1];
                }
            }
            // The height includes each glyph's vertical offset, so offsets given before the map
            // are counted in it.
            if (map)
                layer.RecomputeGlyphHeight();
            return bad ? Error(kInvalidType) : true;
        });
    }
    if (name == u"LAYERSETKERNINGPAIRS") {
        return withLayer(3, [&](FontLayer& layer) {
            std::vector<std::u16string> pairs;
            std::vector<int> values;
            if (!GetStringList(param(1), pairs) || !GetIntList(param(2), values))
                return Error(kInvalidType);
            if (pairs.size() != values.size())
                return Error(kSizeMismatch);
            bool bad = false;
            for (size_t i = 0; i < pairs.size(); ++i) {
                // Each entry is two characters, the first owning the kerning: "AV" with -2 stores
                // -2 for V in the glyph of A.
                if (pairs[i].size() != 2) {
                    bad = true;
                    continue;
                }
                // A pair whose first character has no glyph here is skipped;
                // the other pairs are still stored.
                if (!layer.HasPage(pairs[i][0]))
                    continue;
                // The commands that create glyph pages have to come before this one, otherwise the
                // check above drops the pair without an error.
                layer.At(pairs[i][0]).SetKerning(pairs[i][1], values[i]);
            }
            return bad ? Error(kInvalidType) : true;
        });
    }
    // Fails the command, so a misspelt name stops the whole load instead of being passed over.
    return Error(u"Unknown Command");
}
