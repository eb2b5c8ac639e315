#!/usr/bin/env python3
"""Prints, for every test the runner's JUnit report marks skipped, its name and why (the
last line the test said), so `make test` shows the reasons without ctest -V."""
import sys
import xml.etree.ElementTree as ET

try:
    cases = ET.parse(sys.argv[1]).getroot().iter("testcase")
except (OSError, ET.ParseError):
    sys.exit(0)
for case in cases:
    if case.find("skipped") is None:
        continue
    out = case.findtext("system-out") or ""
    lines = [l.strip() for l in out.splitlines() if l.strip() and not l.lstrip().startswith("[")]
    # GoogleTest puts the reason on the line after "...: Skipped".
    reason = next((lines[i + 1] for i, l in enumerate(lines[:-1]) if l.endswith("Skipped")), None)
    print(f"skipped: {case.get('name')}: {reason or (lines[-1] if lines else 'no reason given')}")
