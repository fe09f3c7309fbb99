#include "game/PicturePreview.h"

#include "game/ColorByNumber.h"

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

} // namespace

PictureSurfacePtr ComposePreview(const SDL_Surface* picture, const SDL_Surface* outline, int size)
{
    if (!picture || picture->w <= 0 || picture->h <= 0 || size <= 0)
        return nullptr;
    const int w = picture->w;
    const int h = picture->h;
    const double scale = std::min(static_cast<double>(size) / w, static_cast<double>(size) / h);
    const int boxW = std::clamp(static_cast<int>(std::lround(w * scale)), 1, size);
    const int boxH = std::clamp(static_cast<int>(std::lround(h * scale)), 1, size);
    const int left = (size - boxW) / 2;
    const int top = (size - boxH) / 2;
    PictureSurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out)
        return nullptr;

    const Taps columns = SourceTaps(w, boxW);
    const Taps rows = SourceTaps(h, boxH);
    // Each worker reuses its buffers from one preview to the next.
    thread_local std::vector<float> sum;
    thread_local std::vector<float> line;
    sum.assign(static_cast<size_t>(boxW) * static_cast<size_t>(boxH) * 4, 0.0f);
    line.resize(static_cast<size_t>(boxW) * 4);
    for (int y = 0; y < h; ++y) {
        // One source row, outline over picture, narrowed to the box's width.
        std::fill(line.begin(), line.end(), 0.0f);
        const uint32_t* pictureRow = Row(picture, y);
        const uint32_t* outlineRow = outline && y < outline->h ? Row(outline, y) : nullptr;
        for (int x = 0; x < w; ++x) {
            float px[4];
            const uint32_t over = outlineRow && x < outline->w ? outlineRow[x] : 0u;
            if (over >> 24 != 255)
                Premultiplied(pictureRow[x], px);
            if (over >> 24 == 255) {
                Premultiplied(over, px);
            } else if (over >> 24 != 0) {
                float top[4];
                Premultiplied(over, top);
                const float keep = 1.0f - top[3];
                for (int c = 0; c < 4; ++c)
                    px[c] = top[c] + px[c] * keep;
            }
            const size_t end = columns.first[static_cast<size_t>(x) + 1];
            for (size_t t = columns.first[static_cast<size_t>(x)]; t < end; ++t) {
                const Tap& tap = columns.taps[t];
                float* cell = &line[static_cast<size_t>(tap.cell) * 4];
                for (int c = 0; c < 4; ++c)
                    cell[c] += px[c] * tap.weight;
            }
        }
        const size_t end = rows.first[static_cast<size_t>(y) + 1];
        for (size_t t = rows.first[static_cast<size_t>(y)]; t < end; ++t) {
            const Tap& tap = rows.taps[t];
            float* target = &sum[static_cast<size_t>(tap.cell) * static_cast<size_t>(boxW) * 4];
            for (size_t i = 0; i < line.size(); ++i)
                target[i] += line[i] * tap.weight;
        }
    }

    auto* bytes = static_cast<uint8_t*>(out->pixels);
    for (int y = 0; y < boxH; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bytes + static_cast<size_t>(top + y) * static_cast<size_t>(out->pitch));
        const float* cells = &sum[static_cast<size_t>(y) * static_cast<size_t>(boxW) * 4];
        for (int x = 0; x < boxW; ++x) {
            const float* cell = cells + static_cast<size_t>(x) * 4;
            const uint32_t a = ToByte(cell[3] * 255.0f);
            if (a == 0) {
                row[left + x] = 0;
                continue;
            }
            const float unmul = 1.0f / cell[3];
            row[left + x] = a << 24 | ToByte(cell[0] * unmul) << 16 | ToByte(cell[1] * unmul) << 8 |
                            ToByte(cell[2] * unmul);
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
        preview.image = ComposePreview(loader.PictureSurface(), loader.OutlineSurface(), size);
        preview.complete = loader.AllColorsComplete();
    }
    loader.Clear();
    return preview;
}
