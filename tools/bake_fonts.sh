#!/usr/bin/env bash
# Rebuilds the game's bitmap fonts (assets/fonts/) from Debian's DejaVu fonts
# (package fonts-dejavu-core) with python3-pil.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=/usr/share/fonts/truetype/dejavu
out=assets/fonts
bake() { /usr/bin/python3 tools/bake_font.py --out "$out" "$@"; }
bake --ttf "$dir/DejaVuSans.ttf" --size 22 --name default --shadow 2
bake --ttf "$dir/DejaVuSans.ttf" --size 16 --name default16 --shadow 1
bake --ttf "$dir/DejaVuSans-Bold.ttf" --size 40 --name big --outline 2 --width 1024
bake --ttf "$dir/DejaVuSans-Bold.ttf" --size 28 --name maproomname --shadow 2
