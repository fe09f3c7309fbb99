#include "gui/GuiStartup.h"

#include "engine/Xml.h"
#include "gui/ResourceList.h"
#include "gui/TutorialWindow.h"
#include "gui/WindowManager.h"
#include "gui/fonts/FontTable.h"
#include "gui/ui/UIInfoHolder.h"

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
        FreeSharedXmlDocument();
    }
}

void LoadFontList()
{
    if (const TiXmlElement* root = LoadXmlFileShared("fonts.xml")) {
        GetFontTable()->Load(root);
        FreeSharedXmlDocument();
    }
}

void FreeWindows()
{
    FreeTutorialWindow();
    TMyWindowManager::Destroy();
}

void FreeGuiServices()
{
    FreeWindows();
    SetTutorialProfileSource(nullptr);
    FreeResourceList();
    FontTable::Destroy();
    GlobalUIInfoHolder.mRecords.clear();
    GlobalUIInfoHolder.mStyles.clear();
    GlobalUIInfoHolder.mAttributeSets.clear();
}
