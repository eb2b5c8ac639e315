#!/bin/sh
# Proves a faster build writes what the build before it wrote, to the byte: every command of
# esacconv over the test collections, the sample collection, the benchmark collection and a
# mangled copy of it (bytes of its melodies changed at random, with a fixed seed), standard
# output, standard error, exit status and every file written, compared between two builds.
#   bench/melody/same.sh OLD_BIN NEW_BIN      (folders holding esacconv and melody_make_collection)
set -e
[ $# -eq 2 ] || { echo "usage: bench/melody/same.sh OLD_BIN NEW_BIN" >&2; exit 2; }
OLD=$(cd "$1" && pwd); NEW=$(cd "$2" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

mkdir "$WORK/in"
"$NEW/melody_make_collection" 8000 "$WORK/in/BENCH.QVL"
# The mangled copy: inside the melody records, one byte in forty replaced by another the
# compiler knows (or a space, a tab, a bracket), so the odd corners of the token rules are met.
/usr/bin/python3 - "$WORK/in/BENCH.QVL" "$WORK/in/MANGLED.QVL" <<'EOF'
import random, sys
random.seed(4711)
alphabet = b"0123456789_.^()+-#b/ \t][/rO"
out, in_mel = [], False
for line in open(sys.argv[1], "rb").read().split(b"\n"):
    if line.startswith(b"MEL["): in_mel = True
    if in_mel and len(line) > 4:
        b = bytearray(line)
        for i in range(4, len(b)):
            if random.random() < 0.025: b[i] = random.choice(alphabet)
        line = bytes(b)
    if b"]" in line[4:] or not line.strip(): in_mel = False
    out.append(line)
open(sys.argv[2], "wb").write(b"\n".join(out))
EOF
cp "$ROOT/data/VOLKSLIE.QVL" "$WORK/in/"
for f in $(cd "$ROOT/tests/data/melody" && find . -name '*.QVL' | sort); do
  cp "$ROOT/tests/data/melody/$f" "$WORK/in/$(echo "$f" | sed 's|^\./||; s|/|_|g')"
done

# run BUILD NAME COMMAND...: the command's output, errors and status under out-BUILD/NAME;
# it runs in a folder of its own, so the files it writes are kept too.
run() {
  build=$1; name=$2; shift 2
  d="$WORK/out-$build/$name"
  mkdir -p "$d/files"
  bin=$OLD; [ "$build" = new ] && bin=$NEW
  (cd "$d/files" && "$bin/esacconv" "$@" >"$d/stdout" 2>"$d/stderr"; echo $? >"$d/status") || true
}

for build in old new; do
  for path in "$WORK"/in/*.QVL; do
    f=$(basename "$path" .QVL)
    songs=$("$NEW/esacconv" list "$path" -l 2>/dev/null | wc -l)
    run $build "$f.list" list "$path"
    run $build "$f.list-l" list "$path" -l
    run $build "$f.list-cp437" list "$path" -l --cp437
    for c in kern abc mei; do run $build "$f.$c-stream" $c "$path" -; done
    for c in mid tex kern xml abc mei; do run $build "$f.$c" $c "$path" -o out; done
    run $build "$f.mid-tempo" mid "$path" --tempo 233 -o out
    run $build "$f.catalog" catalog "$path"
    run $build "$f.catalog-json" catalog "$path" --json
    run $build "$f.find-interval" find "$path" --interval "+2 +2 +1" --all
    run $build "$f.find-degree" find "$path" --degree "5 6 5 4" --json
    run $build "$f.find-rhythm" find "$path" --rhythm "8 8 4" --rests --phrase-end --count
    # dump: every song of the small files, every 97th of the large ones, and the numbers around them
    step=1; [ "$songs" -gt 300 ] && step=97
    n=0
    while [ $n -le $((songs + 1)) ]; do
      run $build "$f.dump-$n" dump "$path" $n
      n=$((n + step))
    done
    run $build "$f.dump-last" dump "$path" "$songs"
  done
done

if diff -r "$WORK/out-old" "$WORK/out-new" >"$WORK/diff" 2>&1; then
  echo "same: $(find "$WORK/out-new" -type f | wc -l) outputs of $(ls "$WORK/in" | wc -l) collections alike"
else
  head -40 "$WORK/diff"
  echo "DIFFERENT: $(grep -c '^diff\|^Only' "$WORK/diff") outputs differ" >&2
  exit 1
fi
