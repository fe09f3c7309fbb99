/*
 * Matches the type string exactly, so case counts, and hands the caller ownership of a new tool.
 */
#include "scene/ToolFactory.h"

#include "scene/GhostCatcherTool.h"

std::unique_ptr<TTool> MakeSceneTool(const std::string& type)
{
    if (type == "ghostcatcher")
        return std::make_unique<TGhostCatcherTool>();
    return nullptr;
}
