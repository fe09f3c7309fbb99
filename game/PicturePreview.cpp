#include "game/PicturePreview.h"

#include "engine/work/WorkStop.h"
#include "game/ColorByNumber.h"
#include "game/PackedColorMap.h"
#include "game/PictureColors.h"
#include "game/PictureModel.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// One source cell's share of an output cell.
struct Tap
{
    int cell;
    float weight;
};

// The output cells each source cell covers, with its share of each (the
// shares of an output cell add up to one): the taps of source cell s are
// taps[first[s]] up to taps[first[s + 1]].
struct Taps
{
    std::vector<Tap> taps;
    std::vector<size_t> first;
};

Taps SourceTaps(int source, int output)
{
    std::vector<std::vector<Tap>> bySource(static_cast<size_t>(source));
    const double ratio = static_cast<double>(source) / static_cast<double>(output);
    for (int o = 0; o < output; ++o) {
        const double from = o * ratio;
        const double to = (o + 1) * ratio;
        for (int s = static_cast<int>(from); s < source && s < to; ++s) {
            const double covered = std::min(to, s + 1.0) - std::max(from, static_cast<double>(s));
            if (covered > 0.0)
                bySource[static_cast<size_t>(s)].push_back(Tap{o, static_cast<float>(covered / ratio)});
        }
    }
    Taps flat;
    for (const std::vector<Tap>& taps : bySource) {
        flat.first.push_back(flat.taps.size());
        flat.taps.insert(flat.taps.end(), taps.begin(), taps.end());
    }
    flat.first.push_back(flat.taps.size());
    return flat;
}

const uint32_t* Row(const SDL_Surface* surface, int y)
{
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                             static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
}

// Premultiplied red, green, blue (0..255) and alpha (0..1) of a packed
// ABGR8888 pixel.
inline void Premultiplied(uint32_t packed, float out[4])
{
    const float a = static_cast<float>(packed >> 24) * (1.0f / 255.0f);
    out[0] = static_cast<float>(packed & 0xFFu) * a;
    out[1] = static_cast<float>((packed >> 8) & 0xFFu) * a;
    out[2] = static_cast<float>((packed >> 16) & 0xFFu) * a;
    out[3] = a;
}

inline uint32_t ToByte(float v)
{
    return v <= 0.0f ? 0u : v >= 255.0f ? 255u : static_cast<uint32_t>(v + 0.5f);
}

// Where a picture of w x h lies in a size x size box: scaled to fit and
// centred.
struct BoxPlace
{
    int boxW = 0;
    int boxH = 0;
    int left = 0;
    int top = 0;
    double scale = 0.0;
};

BoxPlace PlaceInBox(int w, int h, int size)
{
    BoxPlace place;
    place.scale = std::min(static_cast<double>(size) / w, static_cast<double>(size) / h);
    place.boxW = std::clamp(static_cast<int>(std::lround(w * place.scale)), 1, size);
    place.boxH = std::clamp(static_cast<int>(std::lround(h * place.scale)), 1, size);
    place.left = (size - place.boxW) / 2;
    place.top = (size - place.boxH) / 2;
    return place;
}

// Sums, premultiplied, the pixels of a w x h source into the box's cells,
// each weighted by its share of the cell: four floats per cell (red, green,
// blue 0..255 times alpha, and alpha 0..1). pixel(x, y, out) writes a
// source pixel and answers false for one that is clear (it adds nothing).
// False, with the sums half made, when the calling thread's work is asked to
// stop (a row is a step).
template <typename Pixel>
bool AverageInto(int w, int h, const BoxPlace& place, Pixel pixel, std::vector<float>& sum)
{
    const Taps columns = SourceTaps(w, place.boxW);
    const Taps rows = SourceTaps(h, place.boxH);
    // Each worker reuses its buffer from one preview to the next.
    thread_local std::vector<float> line;
    sum.assign(static_cast<size_t>(place.boxW) * static_cast<size_t>(place.boxH) * 4, 0.0f);
    line.resize(static_cast<size_t>(place.boxW) * 4);
    for (int y = 0; y < h; ++y) {
        if (WorkStopRequested())
            return false;
        // One source row narrowed to the box's width.
        std::fill(line.begin(), line.end(), 0.0f);
        bool any = false;
        for (int x = 0; x < w; ++x) {
            float px[4];
            if (!pixel(x, y, px))
                continue;
            any = true;
            const size_t end = columns.first[static_cast<size_t>(x) + 1];
            for (size_t t = columns.first[static_cast<size_t>(x)]; t < end; ++t) {
                const Tap& tap = columns.taps[t];
                float* cell = &line[static_cast<size_t>(tap.cell) * 4];
                for (int c = 0; c < 4; ++c)
                    cell[c] += px[c] * tap.weight;
            }
        }
        if (!any)
            continue;
        const size_t end = rows.first[static_cast<size_t>(y) + 1];
        for (size_t t = rows.first[static_cast<size_t>(y)]; t < end; ++t) {
            const Tap& tap = rows.taps[t];
            float* target = &sum[static_cast<size_t>(tap.cell) * static_cast<size_t>(place.boxW) * 4];
            for (size_t i = 0; i < line.size(); ++i)
                target[i] += line[i] * tap.weight;
        }
    }
    return true;
}

// A premultiplied cell as an ARGB8888 word with straight alpha.
uint32_t CellToArgb(const float* cell)
{
    const uint32_t a = ToByte(cell[3] * 255.0f);
    if (a == 0)
        return 0;
    const float unmul = 1.0f / cell[3];
    return a << 24 | ToByte(cell[0] * unmul) << 16 | ToByte(cell[1] * unmul) << 8 | ToByte(cell[2] * unmul);
}

uint32_t* OutRow(SDL_Surface* out, int y)
{
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                       static_cast<size_t>(y) * static_cast<size_t>(out->pitch));
}

// A box of size x size, every pixel clear (SDL clears a new surface).
PictureSurfacePtr ClearBox(int size)
{
    return PictureSurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
}

// The colour a preview shows for an id: clear unless opaque; the first
// region of its key colour gives its painted colour or its grey; an id of no
// region shows as it does in play. Made half when the calling thread's work
// is asked to stop (a region or a code is a step).
class PreviewColours
{
public:
    explicit PreviewColours(const PictureModel& model) : mModel(model)
    {
        const std::vector<ColorRegion>& regions = model.regions;
        for (size_t i = 0; i < regions.size(); ++i) {
            if (WorkStopRequested())
                return;
            mFirstOfKey.Emplace(regions[i].keyColor, i);
        }
        const std::vector<uint32_t>& values = model.IdMap().Values();
        mOfCode.reserve(values.size());
        for (uint32_t id : values) {
            if (WorkStopRequested())
                return;
            mOfCode.push_back(Of(id));
        }
    }

    // The colour of a code of the model's id map.
    uint32_t OfCode(uint32_t code)
    {
        if (code < mOfCode.size())
            return mOfCode[code];
        if (!mHasLast || code != mLastId) {
            mLastId = code;
            mLast = Of(code);
            mHasLast = true;
        }
        return mLast;
    }

private:
    uint32_t Of(uint32_t id) const
    {
        if (PackedAlpha(id) != 255)
            return 0;
        const size_t* first = mFirstOfKey.Find(id);
        if (!first)
            return WhitenedPixel(id);
        const ColorRegion& region = mModel.regions[*first];
        return region.painted ? mModel.PaintedColor(region) : GreyOf(region.paintColor);
    }

    const PictureModel& mModel;
    PackedColorMap<size_t> mFirstOfKey;
    std::vector<uint32_t> mOfCode;
    bool mHasLast = false;
    uint32_t mLastId = 0;
    uint32_t mLast = 0;
};

} // namespace

PictureSurfacePtr ComposePreview(const SDL_Surface* picture, const SDL_Surface* outline, int size)
{
    if (!picture || picture->w <= 0 || picture->h <= 0 || size <= 0)
        return nullptr;
    const int w = picture->w;
    const int h = picture->h;
    const BoxPlace place = PlaceInBox(w, h, size);
    PictureSurfacePtr out = ClearBox(size);
    if (!out)
        return nullptr;
    thread_local std::vector<float> sum;
    const bool averaged = AverageInto(
        w, h, place,
        [&](int x, int y, float px[4]) {
            // Outline over picture.
            const uint32_t* outlineRow = outline && y < outline->h ? Row(outline, y) : nullptr;
            const uint32_t over = outlineRow && x < outline->w ? outlineRow[x] : 0u;
            if (over >> 24 == 255) {
                Premultiplied(over, px);
                return true;
            }
            Premultiplied(Row(picture, y)[x], px);
            if (over >> 24 != 0) {
                float top[4];
                Premultiplied(over, top);
                const float keep = 1.0f - top[3];
                for (int c = 0; c < 4; ++c)
                    px[c] = top[c] + px[c] * keep;
            }
            return px[3] > 0.0f;
        },
        sum);
    if (!averaged)
        return nullptr;
    for (int y = 0; y < place.boxH; ++y) {
        uint32_t* row = OutRow(out.get(), place.top + y);
        const float* cells = &sum[static_cast<size_t>(y) * static_cast<size_t>(place.boxW) * 4];
        for (int x = 0; x < place.boxW; ++x)
            row[place.left + x] = CellToArgb(cells + static_cast<size_t>(x) * 4);
    }
    return out;
}

PictureSurfacePtr ComposePicturePreview(const PictureModel& model, const SDL_Surface* outline, int size)
{
    const PictureIdMap& ids = model.IdMap();
    if (ids.Empty() || size <= 0)
        return nullptr;
    const int w = ids.Width();
    const int h = ids.Height();
    const BoxPlace place = PlaceInBox(w, h, size);
    PictureSurfacePtr out = ClearBox(size);
    if (!out)
        return nullptr;
    // The outline averaged down to the box; its clear pixels (nearly all of
    // it) add nothing and are passed over.
    thread_local std::vector<float> lines;
    lines.clear();
    if (outline && outline->format->format == SDL_PIXELFORMAT_ABGR8888) {
        const bool averaged = AverageInto(
            w, h, place,
            [&](int x, int y, float px[4]) {
                if (y >= outline->h || x >= outline->w)
                    return false;
                const uint32_t over = Row(outline, y)[x];
                if (over >> 24 == 0)
                    return false;
                Premultiplied(over, px);
                return true;
            },
            lines);
        if (!averaged)
            return nullptr;
    }
    // The box pixel's centre in the id map, column by column.
    std::vector<int> sourceX(static_cast<size_t>(place.boxW));
    for (int x = 0; x < place.boxW; ++x)
        sourceX[static_cast<size_t>(x)] = std::min(w - 1, static_cast<int>((x + 0.5) / place.scale));
    PreviewColours colours(model);
    if (WorkStopRequested())
        return nullptr;
    for (int y = 0; y < place.boxH; ++y) {
        const int sy = std::min(h - 1, static_cast<int>((y + 0.5) / place.scale));
        uint32_t* row = OutRow(out.get(), place.top + y);
        const float* cells = lines.empty() ? nullptr : &lines[static_cast<size_t>(y) * static_cast<size_t>(place.boxW) * 4];
        for (int x = 0; x < place.boxW; ++x) {
            float px[4];
            Premultiplied(colours.OfCode(ids.CodeAt(sourceX[static_cast<size_t>(x)], sy)), px);
            if (cells) {
                // The outline over the region's colour.
                const float* over = cells + static_cast<size_t>(x) * 4;
                const float keep = 1.0f - over[3];
                for (int c = 0; c < 4; ++c)
                    px[c] = over[c] + px[c] * keep;
            }
            row[place.left + x] = CellToArgb(px);
        }
    }
    return out;
}

PicturePreview MakePicturePreview(TColorByNumber& loader, const std::string& file, const std::string& userFolder,
                                  bool freeMode, int size)
{
    PicturePreview preview;
    loader.SetFreeMode(freeMode);
    if (loader.LoadPicturePreview(file, userFolder)) {
        preview.image = ComposePicturePreview(loader.Model(), loader.OutlineSurface(), size);
        preview.complete = loader.AllColorsComplete();
    }
    loader.Clear();
    if (WorkStopRequested()) {
        // Whatever was made before the stop is not the picture's preview.
        preview = PicturePreview();
        preview.stopped = true;
    }
    return preview;
}
