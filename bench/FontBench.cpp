// Measuring and drawing a 400-character paragraph with word wrap in the
// default font, against a baseline of the same number of plain texture
// copies in the same run.
#include "engine/app/EngineGlobals.h"
#include "engine/images/Renderer.h"
#include "engine/images/TextureCache.h"
#include "gui/fonts/ImageFont.h"

#include <SDL.h>
#include <chrono>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const char16_t kParagraph[] =
    u"Pick a colour in the palette and paint every region that carries its number. "
    u"Small regions hide in the corners of the picture, so zoom in when the numbers "
    u"get hard to read. Hints show where the chosen colour is still missing; each "
    u"finished picture earns stars for the conditions of its level. Выберите цвет и "
    u"раскрасьте все области с его номером, пока картина не оживёт целиком. Good luck!";

// A hidden window with a software renderer drawing into a target texture,
// and the default font read from the source tree's assets.
class Scene
{
public:
    Scene()
    {
        std::filesystem::current_path(std::filesystem::path(RZ_SOURCE_DIR));
        SDL_Init(SDL_INIT_VIDEO);
        mWindow = SDL_CreateWindow("bench", 0, 0, 1366, 768, SDL_WINDOW_HIDDEN);
        SDL_Renderer* renderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        mTarget = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1366, 768);
        SDL_SetRenderTarget(renderer, mTarget);
        Globals().mWindow = mWindow;
        InstallRenderer(renderer);
        font = std::make_unique<ImageFont>("fonts/default.fnt");
        text = kParagraph;
    }
    ~Scene()
    {
        font.reset();
        SDL_DestroyTexture(mTarget);
        DestroyRenderer();
        SDL_DestroyWindow(mWindow);
        Globals().mWindow = nullptr;
    }

    // Breaks the text into lines no wider than width, measuring word by word
    // with the font's kerned character widths as the text widgets do.
    void Wrap(int width, std::vector<std::u16string>& lines) const
    {
        lines.clear();
        std::u16string line;
        int lineWidth = 0;
        size_t i = 0;
        while (i < text.size()) {
            size_t end = text.find(u' ', i);
            if (end == std::u16string::npos)
                end = text.size();
            const std::u16string word = text.substr(i, end - i);
            const std::u16string candidate = line.empty() ? word : line + u' ' + word;
            int w = lineWidth;
            for (size_t k = line.size(); k < candidate.size(); ++k)
                w += font->CharWidthKernW(candidate[k], k ? candidate[k - 1] : 0);
            if (!line.empty() && w > width) {
                lines.push_back(line);
                line = word;
                lineWidth = font->StringWidthW(word);
            } else {
                line = candidate;
                lineWidth = w;
            }
            i = end + 1;
        }
        if (!line.empty())
            lines.push_back(line);
    }

    std::unique_ptr<ImageFont> font;
    std::u16string text;

private:
    SDL_Window* mWindow = nullptr;
    SDL_Texture* mTarget = nullptr;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// One plain texture copy per glyph the paragraph draws (shadow and face
// layers), each the size of an average glyph, from the same glyph page.
void PlainCopies(Scene& scene, size_t count)
{
    const TexturePtr page = scene.font->ActiveLayers().front().image;
    SDL_Renderer* renderer = GetSDLRenderer();
    const SDL_Rect src{0, 0, 12, 16};
    for (size_t i = 0; i < count; ++i) {
        const SDL_Rect dst{20 + static_cast<int>(i % 40) * 12, 30 + static_cast<int>(i / 40) * 26, 12, 16};
        SDL_RenderCopy(renderer, page->Handle(), &src, &dst);
    }
}

size_t GlyphCount(Scene& scene)
{
    std::vector<FontRect> rects;
    scene.font->DrawStringWEx(0, 0, scene.text, 0xFFFFFFFF, 0, &rects, nullptr, false);
    return rects.size();
}

// Seconds per call of body, averaged over a fixed number of calls.
template <typename Body>
double SecondsPerCall(Body&& body)
{
    constexpr int kCalls = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
        body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCalls;
}

void BM_WrapMeasureAndDrawParagraph(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<std::u16string> lines;
    for (auto _ : state) {
        scene.Wrap(500, lines);
        int y = 30;
        for (const auto& line : lines) {
            scene.font->DrawStringW(20, y, line, 0xFFFFFFFF, 0);
            y += scene.font->GetLineSpacing();
        }
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    // The same work against the baseline, timed back to back in this run.
    const size_t glyphs = GlyphCount(scene);
    const double baseline = SecondsPerCall([&] { PlainCopies(scene, glyphs); });
    const double paragraph = SecondsPerCall([&] {
        scene.Wrap(500, lines);
        int y = 30;
        for (const auto& line : lines) {
            scene.font->DrawStringW(20, y, line, 0xFFFFFFFF, 0);
            y += scene.font->GetLineSpacing();
        }
    });
    state.counters["x_baseline"] = baseline > 0 ? paragraph / baseline : 0;
}
BENCHMARK(BM_WrapMeasureAndDrawParagraph)->Unit(benchmark::kMicrosecond);

void BM_WrapMeasureParagraph(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<std::u16string> lines;
    for (auto _ : state) {
        scene.Wrap(500, lines);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_WrapMeasureParagraph)->Unit(benchmark::kMicrosecond);

void BM_BaselinePlainCopies(benchmark::State& state)
{
    Scene& scene = TheScene();
    const size_t glyphs = GlyphCount(scene);
    for (auto _ : state) {
        PlainCopies(scene, glyphs);
        benchmark::ClobberMemory();
    }
    state.counters["copies"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_BaselinePlainCopies)->Unit(benchmark::kMicrosecond);

} // namespace
