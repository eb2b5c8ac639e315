#!/bin/sh
# CPU use of melkonv in real time: waiting at its main screen with nothing playing, and
# playing; and the time from start to the first frame. Usage: bench/melkonv/run.sh [BUILD]
set -e
BUILD=${1:-build}
BIN=$(cd "$BUILD/bin" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$BIN"/*.FNT "$BIN"/data/* "$WORK"/
cd "$WORK"

# Seconds of CPU (user + system) of one run of melkonv under the script $1.
cpu() {
    printf '%s' "$1" > skript.txt
    /usr/bin/env PC_SCRIPT=skript.txt PC_CLOCK=real PC_VIDEO=${PC_VIDEO:-headless} \
        PC_SOUND=none PC_MIDI=none python3 -c '
import os, resource, subprocess, sys, time
t = time.monotonic()
subprocess.run([sys.argv[1]], check=True)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.3f %.3f" % (r.ru_utime + r.ru_stime, time.monotonic() - t))' "$BIN/melkonv"
}

# Idle: the demo melody lasts about 5 s; then 10 s of waiting at the main screen.
set -- $(cpu "wait 5500
key s
wait 10000
key e
")
echo "main screen, 15.5 s with 10 s idle: CPU $1 s over $2 s"
idle=$1
set -- $(cpu "wait 5500
key e
")
echo "start and demo melody alone: CPU $1 s over $2 s"
base=$1
awk -v a="$idle" -v b="$1" 'BEGIN { printf "waiting at the main screen: %.1f%% of a core\n", (a - b) / 10 * 100 }'

# Playing: plaY restarted every 5 s for 10 s.
set -- $(cpu "wait 5500
key y
wait 5000
key y
wait 5000
key e
")
echo "start, demo and 10 s of playing: CPU $1 s over $2 s"
awk -v a="$1" -v b="$base" 'BEGIN { printf "playing: %.1f%% of a core\n", (a - b) / 10 * 100 }'

# Start to first frame: the first shot the script can take is of the first frame shown.
start=$(date +%s.%N)
printf 'shot first.png\nkey e\n' > skript.txt
PC_SCRIPT=skript.txt PC_CLOCK=real PC_VIDEO=${PC_VIDEO:-headless} PC_SOUND=none PC_MIDI=none "$BIN/melkonv"
end=$(date +%s.%N)
awk -v a="$start" -v b="$end" 'BEGIN { printf "start to first frame and out again: %.0f ms\n", (b - a) * 1000 }'
