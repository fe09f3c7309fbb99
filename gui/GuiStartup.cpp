/*
 * Loads the GUI's shared data at start-up and releases it at shutdown. Fonts go through three
 * steps in order: PrepareFontList hands over the descriptor paths, PrefetchFontImages collects
 * image names from the prepared descriptors, and LoadFontList fills the font table and drops the
 * leftovers of both.
 */
#include "gui/GuiStartup.h"

#include "engine/files/Log.h"
#include "engine/images/TextureCache.h"
#include "engine/files/Xml.h"
#include "gui/ResourceList.h"
#include "gui/TutorialWindow.h"
#include "gui/WindowManager.h"
#include "gui/fonts/DescPrefetch.h"
#include "gui/fonts/FontData.h"
#include "gui/fonts/FontTable.h"
#include "gui/ui/UIInfoHolder.h"

#include <tinyxml.h>

void LoadPreloadList()
{
    ResourceList* list = CreateResourceList();
    list->Read("resources.xml");
    list->LoadAll();
}

void LoadGlobalUIDescriptions()
{
    for (const char* file : {"ui/interface.xml", "buy.xml"}) {
        if (const TiXmlElement* root = LoadXmlFileShared(file))
            GlobalUIInfoHolder.Load(root);
        // Freed only after Load has finished with the root, and before the next file is read.
        FreeSharedXmlDocument();
    }
}

namespace {

std::unique_ptr<TImagePrefetch>& FontImagePrefetch()
{
    // Empty until PrefetchFontImages fills it; it is kept outside that function so that the
    // prefetch lasts until LoadFontList or the shutdown resets it.
    static std::unique_ptr<TImagePrefetch> prefetch;
    return prefetch;
}

} // namespace

void PrepareFontList()
{
    std::vector<std::string> paths;
    {
        // Must be declared before the capture that refers to it, so that it is destroyed after it.
        std::vector<std::string> quiet; // LoadFontList logs what goes wrong
        TLogCapture capture(quiet);
        // Owns the document that root and font point into; the names are copied to paths, which
        // outlives this block.
        std::unique_ptr<TiXmlDocument> holder;
        if (const TiXmlElement* root = LoadXmlFile("fonts.xml", holder))
            for (const TiXmlElement* font = root->FirstChildElement("font"); font;
                 font = font->NextSiblingElement("font"))
                paths.push_back(XmlGetString(font, "name"));
    }
    PrepareDescriptorFiles(paths);
}

void PrefetchFontImages()
{
    std::vector<std::string> names;
    ForEachPreparedDescriptor([&](const std::string& path, const DescScript& script) {
        for (std::string& name : FontData::ImageNamesOf(script, path))
            names.push_back(std::move(name));
    });
    FontImagePrefetch() = PrefetchTextureFiles(names);
}

void LoadFontList()
{
    if (const TiXmlElement* root = LoadXmlFileShared("fonts.xml")) {
        GetFontTable()->Load(root);
        FreeSharedXmlDocument();
    }
    // Dropped after the table has loaded, and also when "fonts.xml" could not be read.
    DropPreparedDescriptors();
    FontImagePrefetch().reset();
}

void FreeWindows()
{
    // FreeGuiServices calls this again, so both steps have to bear being repeated.
    FreeTutorialWindow();
    TMyWindowManager::Destroy();
}

void FreeGuiServices()
{
    FreeWindows();
    SetTutorialProfileSource(nullptr);
    FreeResourceList();
    // Covers a shutdown in which LoadFontList did not run after the preparation.
    DropPreparedDescriptors();
    FontImagePrefetch().reset();
    FontTable::Destroy();
    GlobalUIInfoHolder.mRecords.clear();
    GlobalUIInfoHolder.mStyles.clear();
    GlobalUIInfoHolder.mAttributeSets.clear();
}
