#!/bin/sh
# Installs the Debian packages the build and the tests need, only those missing.
set -e
PKGS="build-essential cmake pkg-config clang libsdl2-dev libfluidsynth-dev libasound2-dev libdbus-1-dev dbus-daemon
      zlib1g-dev libfftw3-dev libcairo2-dev libpng-dev libsndfile1-dev python3-pil ghostscript libgtest-dev libgmock-dev
      libbenchmark-dev timgm6mb-soundfont xvfb xauth python3-venv nodejs librsvg2-bin man-db abcmidi python3-pandas
      emscripten node-acorn chromium"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq || true
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
