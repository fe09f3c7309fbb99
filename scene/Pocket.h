#pragma once
// TPocket: a close-up sub-scene that opens from its room.
#include "scene/Room.h"

class TPocket : public TRoom
{
public:
    int GetKindMask() const override { return 8; }
    TPocket* FindPocket(const std::string& name) override;
};
