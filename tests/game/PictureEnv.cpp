#include "PictureEnv.h"

#include "engine/Renderer.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>

namespace fs = std::filesystem;

PictureEnv::PictureEnv(int width, int height) : mWidth(width), mHeight(height)
{
    mHome = std::make_unique<TempDataHome>();
    mOldCwd = fs::current_path().string();
    const std::string work = mHome->Path() + "/work";
    fs::create_directories(work + "/assets");
    const std::string source = std::string(RZ_SOURCE_DIR) + "/assets/";
    for (const char* folder : {"textures", "pictures"})
        fs::create_directory_symlink(source + folder, work + "/assets/" + folder);
    for (const char* file : {"stages.xml", "mainleft.xml", "mainright.xml"}) {
        if (fs::exists(source + file))
            fs::create_symlink(source + file, work + "/assets/" + file);
    }
    fs::current_path(work);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    IMG_Init(IMG_INIT_PNG);
    mSurface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    InstallRenderer(SDL_CreateSoftwareRenderer(mSurface));
    Clear(0, 0, 0);
}

PictureEnv::~PictureEnv()
{
    DestroyRenderer();
    SDL_FreeSurface(mSurface);
    fs::current_path(mOldCwd);
    mHome.reset();
}

void PictureEnv::Clear(uint8_t r, uint8_t g, uint8_t b)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    SDL_SetRenderDrawColor(renderer, r, g, b, 255);
    SDL_RenderClear(renderer);
}

void PictureEnv::ReadBack()
{
    mPixels.assign(static_cast<size_t>(mWidth) * mHeight, 0);
    ASSERT_EQ(SDL_RenderReadPixels(GetSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, mPixels.data(), mWidth * 4), 0)
        << SDL_GetError();
}

Rgba8 PictureEnv::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || mPixels.empty())
        return Rgba8{0, 0, 0, 0};
    const uint32_t w = mPixels[static_cast<size_t>(x) + static_cast<size_t>(y) * mWidth];
    return Rgba8{uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(w >> 24)};
}

bool PictureEnv::SavePng(const std::string& path) const
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(mPixels.data()), mWidth, mHeight, 32,
                                                        mWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

void WriteRgbaPng(const std::string& path, int w, int h, const std::function<Rgba8(int, int)>& pixel)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            const Rgba8 c = pixel(x, y);
            row[x] = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        }
    }
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

std::vector<std::string> ShippedPictures()
{
    std::vector<std::string> out;
    const std::string source = std::string(RZ_SOURCE_DIR) + "/assets/";
    TiXmlDocument stages;
    if (stages.LoadFile((source + "stages.xml").c_str())) {
        for (const char* list : {"stages", "stagesusual"}) {
            const TiXmlElement* stagesElement = stages.RootElement()->FirstChildElement(list);
            if (!stagesElement)
                continue;
            const char* folder = stagesElement->Attribute("folder");
            for (const TiXmlElement* stage = stagesElement->FirstChildElement("stage"); stage;
                 stage = stage->NextSiblingElement("stage")) {
                for (const TiXmlElement* level = stage->FirstChildElement("level"); level;
                     level = level->NextSiblingElement("level")) {
                    const char* file = level->Attribute("filename");
                    if (file)
                        out.push_back(std::string(folder ? folder : "") + file);
                }
            }
        }
    }
    for (const char* demo : {"mainleft.xml", "mainright.xml"}) {
        TiXmlDocument doc;
        if (doc.LoadFile((source + demo).c_str()) && doc.RootElement() && doc.RootElement()->Attribute("name"))
            out.push_back(doc.RootElement()->Attribute("name"));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
