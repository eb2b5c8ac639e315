#!/bin/sh
# Fetches Debian's console fonts (package console-setup-linux) into the folder $1 without
# installing the package. A folder that has them already is left alone, so a rebuild
# does not download again.
set -e
DEST=$1
FONTS="$DEST/usr/share/consolefonts"
if [ -f "$FONTS/Uni2-VGA16.psf.gz" ]; then touch "$DEST/fetched"; exit 0; fi
mkdir -p "$DEST"
cd "$DEST"
rm -f console-setup-linux_*.deb
if ! apt-get download console-setup-linux >/dev/null 2>apt.log; then
  cat apt.log >&2
  echo "fonts: cannot download console-setup-linux (run apt-get update, or check the network)" >&2
  exit 1
fi
dpkg -x console-setup-linux_*.deb .
rm -f console-setup-linux_*.deb apt.log
touch "$DEST/fetched"
