// Draws the art of the ghost family's sample rooms and encodes their clips:
// a bouncing ball clip, a ghost clip with its matte side by side, the ghost
// catcher's lens, device and finger images, a heat image for the infrared
// room and a few buttons; with a second folder, also the catcher's green
// sparkle sheet. Run from the repository root:
//   build-test/tests/make_sample_ghosts assets/rooms/samples/ghosts assets/textures/effect
#include "support/TheoraClip.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

struct Rgba
{
    int r, g, b, a;
};

bool SavePng(const std::string& path, int w, int h, const std::function<Rgba(int, int)>& texel)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = texel(x, y);
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

bool SaveClip(const std::string& path, const TheoraClipSettings& clip)
{
    const std::string bytes = EncodeTheoraClip(clip);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && out.good();
}

float Disc(float dx, float dy, float radius)
{
    return std::sqrt(dx * dx + dy * dy) <= radius ? 1.0f : 0.0f;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_sample_ghosts <output folder>\n");
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/";
    bool ok = true;

    // A second of a yellow ball bouncing on blue, 64 x 64 at 10 frames a second.
    TheoraClipSettings ball;
    ball.width = 64;
    ball.height = 64;
    ball.frames = 10;
    ball.quality = 40;
    ball.pixel = [](int frame, int x, int y) {
        const float t = static_cast<float>(frame) / 10.0f;
        const float cy = 44.0f - 30.0f * std::fabs(std::sin(t * 3.14159f * 2.0f));
        const float cx = 12.0f + 40.0f * t;
        if (Disc(x - cx, y - cy, 9.0f) > 0.0f)
            return RgbToYuv(250, 220, 40);
        return y > 54 ? RgbToYuv(40, 120, 60) : RgbToYuv(30, 60, 140);
    };
    ok = SaveClip(out + "ball.ogv", ball) && ok;

    // A pale ghost that sways, with its matte in the right half.
    TheoraClipSettings ghost;
    ghost.width = 128;
    ghost.height = 64;
    ghost.frames = 10;
    ghost.quality = 40;
    ghost.pixel = [](int frame, int x, int y) {
        const float sway = 4.0f * std::sin(static_cast<float>(frame) * 0.628f);
        const int px = x % 64;
        const float cx = 32.0f + sway;
        const bool body = Disc(px - cx, y - 26.0f, 18.0f) > 0.0f || (y >= 26 && y < 58 && std::fabs(px - cx) < 18.0f &&
                                                                      !(y > 50 && (px / 6) % 2 == 0));
        const bool eye = Disc(px - (cx - 7.0f), y - 24.0f, 3.5f) > 0.0f || Disc(px - (cx + 7.0f), y - 24.0f, 3.5f) > 0.0f;
        if (x >= 64)
            return body ? RgbToYuv(255, 255, 255) : RgbToYuv(0, 0, 0);
        if (eye)
            return RgbToYuv(20, 20, 40);
        return RgbToYuv(200, 230, 255);
    };
    ok = SaveClip(out + "ghost.ogv", ghost) && ok;

    // The catcher's lens (a 160 x 160 window): for ghosts an eraser, opaque
    // outside the round glass; for infrared a mask, opaque inside it.
    ok = SavePng(out + "lens_ghost.png", 160, 160, [](int x, int y) {
        return Rgba{0, 0, 0, Disc(x - 80.0f, y - 80.0f, 72.0f) > 0.0f ? 0 : 255};
    }) && ok;
    ok = SavePng(out + "lens_heat.png", 160, 160, [](int x, int y) {
        return Rgba{255, 255, 255, Disc(x - 80.0f, y - 80.0f, 72.0f) > 0.0f ? 255 : 0};
    }) && ok;
    // The device's rim drawn at the pointer, and its finger.
    ok = SavePng(out + "rim.png", 160, 160, [](int x, int y) {
        const float d = std::sqrt((x - 80.0f) * (x - 80.0f) + (y - 80.0f) * (y - 80.0f));
        return d > 72.0f && d < 79.0f ? Rgba{90, 220, 120, 255} : Rgba{0, 0, 0, 0};
    }) && ok;
    ok = SavePng(out + "finger.png", 16, 24, [](int x, int y) {
        return x > 4 && x < 12 && y < 22 ? Rgba{240, 200, 170, 255} : Rgba{0, 0, 0, 0};
    }) && ok;
    ok = SavePng(out + "eye.png", 12, 12, [](int x, int y) {
        return Disc(x - 6.0f, y - 6.0f, 5.0f) > 0.0f ? Rgba{255, 60, 60, 255} : Rgba{0, 0, 0, 0};
    }) && ok;
    // A heat print: an orange hand with yellow fingertips.
    ok = SavePng(out + "heat.png", 96, 96, [](int x, int y) {
        const bool palm = Disc(x - 48.0f, y - 62.0f, 22.0f) > 0.0f;
        bool finger = false;
        for (int f = 0; f < 4; ++f)
            finger = finger || (std::fabs(x - (24.0f + f * 16.0f)) < 6.0f && y > 14 + (f % 3) * 4 && y < 60);
        if (!palm && !finger)
            return Rgba{0, 0, 0, 0};
        return y < 30 ? Rgba{255, 230, 60, 255} : Rgba{240, 110, 30, 230};
    }) && ok;
    // Plain pieces of the rooms.
    ok = SavePng(out + "wall.png", 64, 64, [](int x, int y) {
        return ((x / 16 + y / 16) % 2) ? Rgba{52, 48, 60, 255} : Rgba{60, 56, 70, 255};
    }) && ok;
    ok = SavePng(out + "button.png", 96, 40, [](int x, int y) {
        const bool edge = x < 3 || y < 3 || x > 92 || y > 36;
        return edge ? Rgba{240, 240, 240, 255} : Rgba{70, 130, 200, 255};
    }) && ok;
    ok = SavePng(out + "box.png", 64, 64, [](int x, int y) {
        const bool edge = x < 4 || y < 4 || x > 59 || y > 59;
        return edge ? Rgba{90, 220, 120, 255} : Rgba{30, 80, 50, 255};
    }) && ok;
    // Fourteen 10 x 10 frames of a green sparkle that flares and shrinks.
    if (argc > 2) {
        ok = SavePng(std::string(argv[2]) + "/sparklegreen.png", 140, 10, [](int x, int y) {
            const int frame = x / 10;
            const float size = 1.5f + 3.5f * std::sin(3.14159f * (frame + 0.5f) / 14.0f);
            const float dx = std::fabs((x % 10) - 4.5f);
            const float dy = std::fabs(y - 4.5f);
            const bool star = (dx < 1.0f && dy < size) || (dy < 1.0f && dx < size) || dx * dx + dy * dy < size;
            return star ? Rgba{150, 255, 150, 255} : Rgba{0, 0, 0, 0};
        }) && ok;
    }
    return ok ? 0 : 1;
}
