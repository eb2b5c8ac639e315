#!/usr/bin/env python3
"""The layers of HACKING.md, read from the code: every #include "..." of a source file is
checked against the folders its own folder may reach. Exit 1 with one line per include
that points up or sideways."""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
PROGRAMS = ("melkonv/", "pfeilwerk/", "konfigurator/", "mpu60/")

# (folder of the including file, folders it must not include from). The first matching
# folder of a file decides, so the narrower folders come first.
RULES = [
    ("int60/", ("pc/", "gra/") + PROGRAMS),
    ("pc/io/", ("pc/host/", "pc/hw/", "pc/dos/", "gra/", "int60/") + PROGRAMS),
    ("pc/hw/", ("pc/host/", "pc/dos/", "gra/") + PROGRAMS),
    ("pc/dos/", ("pc/host/", "gra/") + PROGRAMS),
    ("pc/host/", ("pc/hw/", "gra/") + PROGRAMS),
    ("pc/", ("pc/host/", "gra/") + PROGRAMS),
    ("gra/", PROGRAMS),
    ("melkonv/core/", ("gra/", "pc/host/", "melkonv/play/", "melkonv/ui_gra/", "melkonv/main/",
                       "melkonv/esacconv/", "pfeilwerk/", "konfigurator/", "mpu60/")),
    ("melkonv/esacconv/", ("gra/", "pc/host/", "pc/hw/", "melkonv/play/", "melkonv/ui_gra/",
                           "melkonv/main/", "pfeilwerk/", "konfigurator/", "mpu60/")),
    ("melkonv/", ("pc/host/", "pfeilwerk/", "konfigurator/", "mpu60/")),
    ("pfeilwerk/", ("pc/host/", "melkonv/", "konfigurator/", "mpu60/")),
    ("konfigurator/", ("pc/host/", "melkonv/", "pfeilwerk/", "mpu60/")),
    ("mpu60/", ("gra/", "melkonv/", "pfeilwerk/", "konfigurator/")),
]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')

faults = []
for path in sorted(ROOT.rglob("*")):
    if path.suffix not in (".c", ".cpp", ".h") or "build" in path.relative_to(ROOT).parts[0]:
        continue
    name = path.relative_to(ROOT).as_posix()
    rule = next((r for r in RULES if name.startswith(r[0])), None)
    if rule is None:
        continue
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if m and m.group(1).startswith(rule[1]):
            faults.append(f"{name}:{number}: {rule[0]} must not include {m.group(1)}")

print("\n".join(faults) if faults else "every include points down")
sys.exit(1 if faults else 0)
