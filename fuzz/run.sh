#!/bin/sh
# Builds the reader/compiler fuzz target with clang and runs it for N seconds (default 60).
#   fuzz/run.sh [SECONDS]
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD:-$ROOT/build-fuzz}
SECONDS_TO_RUN=${1:-60}
cmake -S "$ROOT/fuzz" -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target melody_fuzz
CORPUS="$BUILD/corpus"
mkdir -p "$CORPUS"
cp "$ROOT"/data/*.QVL "$ROOT"/tests/data/melody/*.QVL "$CORPUS"/ 2>/dev/null || true
cd "$BUILD"
exec ./melody_fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=20000 -timeout=10 "$CORPUS"
