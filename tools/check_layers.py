#!/usr/bin/env python3
"""Fails when a file includes a header of a folder above its own, or when anything
outside platform/qt and platform/sdl includes Qt or SDL headers."""
import os
import re
import sys

ALLOWED = {
    "game": {"sprites", "display", "input", "sound", "components", "bitmaps", "framework", "platform"},
    "sprites": {"display", "bitmaps", "components", "framework", "platform"},
    "display": {"bitmaps", "components", "framework", "platform"},
    "input": {"components", "framework", "platform"},
    "sound": {"components", "framework", "platform"},
    "bitmaps": {"framework", "platform"},
    "components": {"framework", "platform"},
    "framework": {"platform"},
    "platform": set(),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FOREIGN = re.compile(r'^(Q[A-Za-z]+|Qt[A-Za-z]*/.*|SDL2?/.*|SDL[_A-Za-z0-9]*\.h)$')
SOURCE_ENDINGS = (".h", ".cpp", ".hpp", ".cc")


def main(root):
    faults = []
    for layer, allowed in ALLOWED.items():
        top = os.path.join(root, layer)
        for folder, _, files in os.walk(top):
            rel_folder = os.path.relpath(folder, root).replace(os.sep, "/")
            desktop_host = rel_folder.startswith(("platform/qt", "platform/sdl"))
            for name in files:
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(2)
                        where = f"{os.path.relpath(path, root)}:{number}"
                        if FOREIGN.match(header) and not desktop_host:
                            faults.append(f"{where}: {header} belongs to the desktop hosts only")
                        first = header.split("/")[0]
                        if m.group(1) == '"' and first in ALLOWED and first != layer and first not in allowed:
                            faults.append(f"{where}: {layer} may not include {header}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.getcwd()))
