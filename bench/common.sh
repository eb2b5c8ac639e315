# What the benchmark scripts share, sourced by them: bench_start BUILD TARGET... builds the
# targets in BUILD (default: build) and sets ROOT, BUILD, BIN, a scratch folder WORK that is
# removed at the end, and now(), the time in seconds.
now() { date +%s.%N; }

bench_start() {
  ROOT=$(cd "$(dirname "$0")/../.." && pwd)
  BUILD=$(cd "${1:-$ROOT/build}" && pwd)
  shift
  cmake --build "$BUILD" --target "$@" >/dev/null
  BIN=$BUILD/bin
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
}
