#!/usr/bin/env python3
"""Checks the floors: engine <- sound <- gui <- scene <- game <- app.

A file includes only its own folder and the floors below it. The exceptions:
the GUI's one UI-sound file may use the sound, the scene may use the game's
hint effect, the game may use the scene's public headers (scene/*.h), and
the screens open each other through game/screens/Navigation.h, never
including another screen's class header. Prints every include that breaks a
rule and exits with 1.

The window system's headers (Xlib's, xcb's, SDL_syswm.h) are included
only under engine/display/; the tests, not checked here, keep theirs.
"""
import pathlib
import re
import sys

RULES = [  # (file pattern, allowed include pattern), the first match applies
    (r"engine/", r"engine/"),
    (r"sound/", r"(engine|sound)/"),
    (r"gui/UiSound\.cpp$", r"(engine|sound|gui)/"),
    (r"gui/", r"(engine|gui)/"),
    (r"scene/", r"(engine|sound|gui|scene)/|game/EffectHint\.h$"),
    (r"game/", r"(engine|sound|gui|game)/|scene/[^/]+\.h$"),
    (r"app/", r"(engine|sound|gui|scene|game|app)/"),
]
# Headers of game/screens/ that are not screens: any screen may include them.
SCREEN_HELPERS = r"game/screens/(Navigation|DemoPicture|HelpPageSet|TutorialHooks)\.h$"
# The window system's own headers: the display's room alone.
WINDOW_SYSTEM = re.compile(r'^\s*#\s*include\s*[<"](X11/|xcb/|(SDL2/)?SDL_syswm\.h)')
WINDOW_SYSTEM_ROOM = "engine/display/"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+/[^"]+)"')


def allowed(name, target):
    for files, targets in RULES:
        if re.match(files, name):
            if not re.match(targets, target):
                return False
            break
    if name.startswith("game/screens/") and target.startswith("game/screens/"):
        own = "game/screens/" + pathlib.PurePath(name).stem + ".h"
        return target == own or re.match(SCREEN_HELPERS, target) is not None
    return True


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    failed = False
    for folder in ("engine", "sound", "gui", "scene", "game", "app"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            name = path.relative_to(root).as_posix()
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                if WINDOW_SYSTEM.match(line) and not name.startswith(WINDOW_SYSTEM_ROOM):
                    print(f"{name}:{number}: includes a window system header outside {WINDOW_SYSTEM_ROOM}",
                          file=sys.stderr)
                    failed = True
                match = INCLUDE.match(line)
                if match and not allowed(name, match.group(1)):
                    print(f'{name}:{number}: includes "{match.group(1)}", beyond its floor', file=sys.stderr)
                    failed = True
    if failed:
        print("include check failed", file=sys.stderr)
        return 1
    print("include check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
