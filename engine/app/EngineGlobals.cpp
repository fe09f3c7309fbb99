/*
 * Holds the engine's shared state, built on the first call.
 */
#include "engine/app/EngineGlobals.h"

EngineGlobals& Globals()
{
    static EngineGlobals globals;
    return globals;
}
