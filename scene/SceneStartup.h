#pragma once
// The scene's services: created once at start-up, freed at shutdown.
// Everything the scene registers (object kinds, executers) is registered from
// StartSceneServices through explicit tables, never by static initialisers:
// a static library drops the object files nothing references, and any
// registrar in them with them.

// The object, room and effector factories, in that order, each only when it
// does not exist yet; then the executers.
void StartSceneServices();
// The program-wide lists (delayed commands, blocked command names, used and
// loaded tools), the executers, then the effector, object and room
// factories.
void FreeSceneServices();
