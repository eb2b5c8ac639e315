#!/bin/sh
# The installation as a user gets it: staged under DESTDIR, run from a folder of its own.
BUILD=$1 PREFIX=$2 UNINSTALL=$3
TMP=$(mktemp -d) || exit 1
trap 'pkill -f "$TMP/stage" 2>/dev/null; rm -rf "$TMP"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
STAGE=$TMP/stage ROOT=$TMP/stage$PREFIX
DESTDIR=$STAGE cmake --install "$BUILD" >"$TMP/install.log" 2>&1 || { cat "$TMP/install.log"; fail "install"; }
mkdir "$TMP/elsewhere" && cd "$TMP/elsewhere" || exit 1

for p in melkonv esacconv pfeilwerk konfigurator mpu60 int60; do
  "$ROOT/bin/$p" --help >out.txt 2>err.txt || fail "$p --help exits $?"
  [ -s out.txt ] && [ ! -s err.txt ] || fail "$p --help says nothing, or complains"
  "$ROOT/bin/$p" --version >out.txt || fail "$p --version exits $?"
  grep -q "^$p [0-9]" out.txt || fail "$p --version: $(cat out.txt)"
  "$ROOT/bin/$p" --no-such-option >out.txt 2>err.txt; s=$?
  [ $s -eq 2 ] && [ "$(wc -l <err.txt)" -eq 1 ] || fail "$p --no-such-option: exit $s, $(cat err.txt)"
  MANWIDTH=80 man --warnings -l "$ROOT/share/man/man1/$p.1" >page.txt 2>warn.txt || fail "man $p"
  [ ! -s warn.txt ] || fail "man $p warns: $(cat warn.txt)"
  grep -q "^NAME" page.txt || fail "man $p renders no NAME section"
done

"$ROOT/bin/esacconv" list "$ROOT/share/melodiar/VOLKSLIE.QVL" >list.txt || fail "esacconv list"
[ "$(wc -l <list.txt)" -eq 15 ] || fail "esacconv lists $(wc -l <list.txt) songs"
# The web edition's assets are in share/melodiar/site.
"$ROOT/bin/esacconv" html "$ROOT/share/melodiar/VOLKSLIE.QVL" -o site >out.txt 2>err.txt || fail "esacconv html: $(cat err.txt)"
[ -f site/assets/song.js ] && [ -f site/VOLKSLIE/15.html ] || fail "esacconv html made no site from share/melodiar/site"
# The graphical programs find their fonts in share/melodiar; none are here or beside them.
export PC_SCRIPT="$TMP/script" PC_SOUND=none PC_MIDI=none
printf 'wait 300\nkey e\n' >"$PC_SCRIPT"; "$ROOT/bin/melkonv" >out.txt 2>&1 || fail "melkonv: $(cat out.txt)"
printf 'wait 300\nkey z\n' >"$PC_SCRIPT"; "$ROOT/bin/pfeilwerk" >out.txt 2>&1 || fail "pfeilwerk: $(cat out.txt)"
printf 'wait 300\nkey 5\nwait 300\nkey j\n' >"$PC_SCRIPT"; "$ROOT/bin/konfigurator" >out.txt 2>&1
[ $? -eq 222 ] || fail "konfigurator: $(cat out.txt)"
unset PC_SCRIPT
export XDG_RUNTIME_DIR="$TMP/run"; mkdir -m 700 "$XDG_RUNTIME_DIR"
"$ROOT/bin/mpu60"; [ $? -eq 96 ] || fail "mpu60 does not stay resident"
"$ROOT/bin/int60" --id | grep -q . || fail "int60 --id"

sed "s|^|$STAGE|" "$BUILD/install_manifest.txt" >"$TMP/installed.txt"
cmake -DMANIFEST="$TMP/installed.txt" -P "$UNINSTALL" >/dev/null || fail "uninstall"
left=$(find "$STAGE" -type f | head -3)
[ -z "$left" ] || fail "uninstall leaves $left"
echo "installed, ran from $TMP/elsewhere, uninstalled"
