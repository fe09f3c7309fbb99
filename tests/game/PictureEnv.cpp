/*
 * Gives the picture tests their shipped assets, a way to read textures back, and the names to
 * load. The constructor links the source tree's asset folders and stage lists into the fixture's
 * work folder, so relative paths reach shipped data and test-made files alike. The listing
 * function reads the XML straight from the source tree instead, so it needs no fixture, while the
 * texture reader works on the current SDL renderer and puts its state back.
 */
#include "PictureEnv.h"

#include "engine/images/Renderer.h"

#include <tinyxml.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

PictureEnv::PictureEnv(int width, int height) : RenderFixture(width, height)
{
    const std::string assets = WorkFolder() + "/assets/";
    const std::string source = std::string(RZ_SOURCE_DIR) + "/assets/";
    for (const char* folder : {"textures", "pictures"})
        fs::create_directory_symlink(source + folder, assets + folder);
    // A missing list is skipped, so no dangling link is made; a link that cannot be created
    // throws.
    for (const char* file : {"stages.xml", "mainleft.xml", "mainright.xml"}) {
        if (fs::exists(source + file))
            fs::create_symlink(source + file, assets + file);
    }
}

std::vector<uint32_t> ReadTexture(SDL_Texture* texture)
{
    SDL_Renderer* renderer = GetSDLRenderer();
    int w = 0, h = 0;
    if (!renderer || !texture || SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0)
        return {};
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target)
        return {};
    SDL_Texture* old = SDL_GetRenderTarget(renderer);
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetTextureBlendMode(texture, &blend);
    std::vector<uint32_t> texels(static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_SetRenderTarget(renderer, target);
    // Set after the target switch, because switching can change the scale; the restore below keeps
    // the same order.
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    // With blending on, translucent texels would mix with the new target's undefined contents.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, texels.data(), w * 4);
    SDL_SetRenderTarget(renderer, old);
    SDL_RenderSetScale(renderer, scaleX, scaleY);
    SDL_DestroyTexture(target);
    return texels;
}

void WriteRgbaPng(const std::string& path, int w, int h, const std::function<Rgba8(int, int)>& pixel)
{
    RenderFixture::WritePngFile(path, w, h, pixel);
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
            // Joined to the file name with no separator, so the folder must end in its own slash:
            // "pictures/" and "x.xml" give "pictures/x.xml".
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
    // Sorting brings duplicates together, as unique drops only adjacent ones, and keeps the first
    // entry independent of list order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
