#pragma once
// The scene's tool maker: the special tool kinds by their "type".
#include "scene/Tool.h"

#include <memory>
#include <string>

// "ghostcatcher" makes the ghost catcher; null for every other type.
std::unique_ptr<TTool> MakeSceneTool(const std::string& type);
