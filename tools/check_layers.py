#!/usr/bin/env python3
"""Fails when a file includes a header of a folder above its own, when a service of
the platform includes one above it in the platform's order (or the order has a
cycle), when anything outside platform/qt and platform/sdl includes Qt or SDL
headers, or when anything outside platform/web includes Emscripten's headers or
holds JavaScript, or when the ranking service (server/) reaches into the game beyond
its headless runner and recording format, or into the platform beyond its base."""
import os
import re
import sys

ALLOWED = {
    "server": {"game", "framework", "platform"},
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
# Inside platform/: which services each may include besides its own. "" is the top of
# the platform (the unit header DirectX.h and the module registry), above every
# service and below the hosts.
PLATFORM_ALLOWED = {
    "base": set(),
    "pixels": {"base"},
    "windows": {"base", "pixels"},
    "gdi": {"base", "pixels", "windows"},
    "ddraw": {"base", "pixels", "windows", "gdi"},
    "dinput": {"base", "windows"},
    "dsound": {"base", "windows"},
    "": {"base", "pixels", "windows", "gdi", "ddraw", "dinput", "dsound"},
    "headless": {"base", "pixels", "windows", "gdi", "ddraw", "dinput", "dsound", ""},
    # The desktop host is Qt with SDL's audio beside it.
    "qt": {"base", "pixels", "windows", "gdi", "ddraw", "dinput", "dsound", "", "sdl"},
    "sdl": {"base", "pixels", "windows", "gdi", "ddraw", "dinput", "dsound", ""},
    # The browser's host.
    "web": {"base", "pixels", "windows", "gdi", "ddraw", "dinput", "dsound", ""},
}
# What server/ may take from the layers it stands on: the game's headless runner and
# recording format, the framework, and the platform's base only.
SERVER_GAME_HEADERS = {"game/Base64.h", "game/HeadlessPlay.h", "game/PlayOptions.h", "game/Replay.h"}
SERVER_PLATFORM_PREFIX = "platform/base/"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
FOREIGN = re.compile(r'^(Q[A-Za-z]+|Qt[A-Za-z]*/.*|SDL2?/.*|SDL[_A-Za-z0-9]*\.h)$')
BROWSER = re.compile(r'^emscripten(\.h|/.*)$')
SOURCE_ENDINGS = (".h", ".cpp", ".hpp", ".cc")


def platform_cycle(allowed):
    """A cycle in the allowed order, as a list of services, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(allowed.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt] if nxt in path else [node, nxt]
            if nxt not in state:
                found = visit(nxt, path + [nxt])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(allowed):
        if node not in state:
            found = visit(node, [node])
            if found:
                return found
    return None


def platform_service(rel_path):
    """The platform service a path under platform/ belongs to ("" for the top)."""
    parts = rel_path.split("/")
    return parts[1] if len(parts) > 2 else ""


def check_platform_include(rel_path, header, where, faults):
    if not header.startswith("platform/"):
        return
    own = platform_service(rel_path)
    other = platform_service(header)
    if other == own:
        return
    for service in (own, other):
        if service not in PLATFORM_ALLOWED:
            faults.append(f"{where}: platform/{service} has no place in the platform's order")
            return
    if other not in PLATFORM_ALLOWED[own]:
        faults.append(f"{where}: platform/{own or '(top)'} may not include {header}")


def main(root):
    faults = []
    cycle = platform_cycle(PLATFORM_ALLOWED)
    if cycle:
        faults.append("platform order has a cycle: " + " -> ".join(s or "(top)" for s in cycle))
    for layer, allowed in ALLOWED.items():
        top = os.path.join(root, layer)
        for folder, _, files in os.walk(top):
            rel_folder = os.path.relpath(folder, root).replace(os.sep, "/")
            desktop_host = rel_folder.startswith(("platform/qt", "platform/sdl"))
            web_host = rel_folder.startswith("platform/web")
            for name in files:
                if name.endswith(".js") and not web_host and "node_modules" not in rel_folder:
                    faults.append(f"{os.path.relpath(os.path.join(folder, name), root)}: JavaScript belongs to platform/web only")
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(2)
                        quoted = m.group(1) == '"'
                        where = f"{os.path.relpath(path, root)}:{number}"
                        if FOREIGN.match(header) and not desktop_host:
                            faults.append(f"{where}: {header} belongs to the desktop hosts only")
                        if BROWSER.match(header) and not web_host:
                            faults.append(f"{where}: {header} belongs to the browser's host only")
                        first = header.split("/")[0]
                        if quoted and first in ALLOWED and first not in ("game", "server"):
                            faults.append(f"{where}: the library's headers are included as <vantir/{header}>")
                        if not quoted and header.startswith("vantir/"):
                            header = header[len("vantir/"):]
                            first = header.split("/")[0]
                            quoted = True
                        if quoted and layer == "platform":
                            rel_path = os.path.relpath(path, root).replace(os.sep, "/")
                            check_platform_include(rel_path, header, where, faults)
                        if quoted and layer == "server":
                            if first == "game" and header not in SERVER_GAME_HEADERS:
                                faults.append(f"{where}: server may take from the game only its headless runner and recording format, not {header}")
                            if first == "platform" and not header.startswith(SERVER_PLATFORM_PREFIX):
                                faults.append(f"{where}: server may take from the platform only its base, not {header}")
                        if quoted and first in ALLOWED and first != layer and first not in allowed:
                            faults.append(f"{where}: {layer} may not include {header}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.getcwd()))
