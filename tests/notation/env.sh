#!/bin/sh
# Makes the Python environment of the notation tests in the build folder: a virtual
# environment with music21 and verovio from the Python package registry. Exit 77 (the
# tests' "skipped") when the registry cannot be reached; once made, it is kept.
#   env.sh VENV
set -u
VENV=$1
if [ -x "$VENV/bin/python" ] && "$VENV/bin/python" -c 'import music21, verovio' 2>/dev/null; then
  exit 0
fi
python3 -m venv "$VENV" || { echo "notation tests: python3 -m venv failed" >&2; exit 1; }
if ! "$VENV/bin/pip" install --quiet --retries 0 --timeout 20 music21 verovio; then
  echo "notation tests: music21 and verovio cannot be installed from the Python package registry (not reachable?): skipped" >&2
  rm -rf "$VENV"
  exit 77
fi
