#!/bin/sh
# Builds the fuzz targets with clang and runs each for N seconds (default 60), one after
# another, or only the targets named; each one's corpus stays in BUILD/corpus/TARGET.
#   fuzz/run.sh [SECONDS] [TARGET...]
#   targets: melody pointer printer help colour service
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz}
SECONDS_TO_RUN=${1:-60}
[ $# -gt 0 ] && shift
TARGETS=${*:-melody pointer printer help colour service}
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target fuzz
seed() {  # TARGET: the sample files of its reader
  case $1 in
    melody) cp "$ROOT"/data/*.QVL "$ROOT"/tests/data/melody/*.QVL "$2"/ ;;
    pointer) cp "$ROOT"/data/*.CUR "$2"/ ;;
    printer) cp "$ROOT"/data/*.PRT "$2"/ ;;
    help) ;;  # from nothing: a sample help file as the only seed gives libFuzzer nothing new
    colour) printf "\072\002\025\013\075\020" > "$2/COLOR.UFR" ;;
    service) ;;
  esac 2>/dev/null || true
}
for t in $TARGETS; do
  CORPUS="$BUILD/corpus/$t"
  mkdir -p "$CORPUS"
  [ -n "$(ls -A "$CORPUS")" ] || seed "$t" "$CORPUS"
  echo "== $t: $SECONDS_TO_RUN s"
  (cd "$BUILD" && "$BUILD/bin/${t}_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=20000 -timeout=10 -artifact_prefix="$BUILD/" \
      -print_final_stats=1 "$CORPUS" 2>&1 | grep -E "^(Done|stat::|==|SUMMARY|INFO: Seed)|ERROR|crash-|timeout-|leak-" || true)
done
