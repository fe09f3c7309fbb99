#include "engine/EngineGlobals.h"

EngineGlobals& Globals()
{
    static EngineGlobals globals;
    return globals;
}
