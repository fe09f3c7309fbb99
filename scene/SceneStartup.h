#pragma once
// The scene's services: created once at start-up, freed at shutdown.
// Everything the scene registers (object kinds, executers) is registered from
// StartSceneServices through explicit tables, never by static initialisers:
// a static library drops the object files nothing references, and any
// registrar in them with them.

// The object, room and effector factories, in that order, each only when it
// does not exist yet.
void StartSceneServices();
// The effector, object and room factories.
void FreeSceneServices();
