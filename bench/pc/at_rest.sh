#!/bin/sh
# CPU time and wake-ups of melkonv, pfeilwerk and konfigurator left alone at their first
# screen, in real time with the SDL window (under Xvfb when no display is set) and the
# audio device as a user has them. Wake-ups are the context switches of all the
# program's threads. Goal: at most 0.3 % of a core and 30 wake-ups a second.
#   bench/pc/at_rest.sh [BUILD] [SECONDS]
set -e
. "$(dirname "$0")/../common.sh"
bench_start "$1" melkonv pfeilwerk konfigurator
SECONDS_AT_REST=${2:-10}
cp "$BIN"/*.FNT "$WORK/"
cp "$BIN"/data/* "$WORK/"
if [ -z "$DISPLAY" ]; then
  Xvfb :97 -screen 0 1280x1024x24 >/dev/null 2>&1 &
  XVFB=$!
  trap 'kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
  export DISPLAY=:97
  sleep 1
fi

# the CPU time of all the program's threads in ns, and their context switches
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n }'; }

printf 'program        %%core   wake-ups/s   (goal: 0.30 and 30)\n'
for program in melkonv pfeilwerk konfigurator; do
  (cd "$WORK" && exec "$BIN/$program") >/dev/null 2>&1 &
  pid=$!
  sleep 12  # the first screen is drawn and melkonv's greeting tune has played
  c0=$(cpu_ns $pid); s0=$(switches $pid); t0=$(now)
  sleep "$SECONDS_AT_REST"
  c1=$(cpu_ns $pid); s1=$(switches $pid); t1=$(now)
  kill $pid; wait $pid 2>/dev/null || true
  awk -v p=$program -v c0=$c0 -v c1=$c1 -v s=$((s1 - s0)) -v t0=$t0 -v t1=$t1 \
    'BEGIN { d = t1 - t0; printf "%-12s %6.2f   %8.1f\n", p, 100 * (c1 - c0) / 1e9 / d, s / d }'
done
