#include "gui/GuiStartup.h"

#include "engine/Xml.h"
#include "gui/ResourceList.h"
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
