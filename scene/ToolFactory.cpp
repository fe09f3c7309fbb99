#include "scene/GhostCatcherTool.h"
#include "scene/Tool.h"

std::unique_ptr<TTool> CreateTool(const std::string& type)
{
    if (type == "ghostcatcher")
        return std::make_unique<TGhostCatcherTool>();
    return std::make_unique<TTool>();
}
