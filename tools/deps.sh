#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
PKGS=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-image-dev libopenal-dev libvorbis-dev libogg-dev
      libtheora-dev libtinyxml-dev zlib1g-dev libgtest-dev libbenchmark-dev libx11-dev libxcb1-dev)
if [ "${1:-}" = "--test" ]; then
  # clang with its libFuzzer runtime builds the fuzz targets (tools/fuzz.sh);
  # the window's tests run under fluxbox, openbox, icewm, evilwm, ctwm,
  # lwm, twm, vtwm, 9wm and wm2 too (each skipped without).
  PKGS+=(xvfb xauth clang libclang-rt-14-dev fluxbox openbox icewm evilwm ctwm lwm twm vtwm 9wm wm2)
fi
if [ "${1:-}" = "--assets" ]; then
  # The picture tool and its art (tools/make_picture.py, tools/check_pictures.py).
  PKGS+=(openclipart-svg librsvg2-bin python3-pil python3-numpy python3-scipy)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
