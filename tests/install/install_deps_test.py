#!/usr/bin/env python3
"""What ./run, ./run --web, tools/web-build and ./test install on a machine that has
nothing yet, and how tools/install-deps behaves when another installation holds the
package manager's lock or a package cannot be installed. The scripts run in a copy of
the tree with a fake package manager (apt-get, dpkg-query, sudo), npm, cmake and ctest
first on PATH; the fakes record what they were asked.

    install_deps_test.py <source tree>
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

# The fakes share a folder: "installed" lists the installed packages, "calls" what
# was run. FAKE_LOCKED makes apt-get fail that many times as a held lock does;
# FAKE_UNKNOWN names a package apt-get cannot find.
FAKES = {
    "dpkg-query": r'''#!/bin/sh
# dpkg-query -W -f='${Status}' PACKAGE
for p; do package=$p; done
grep -qx "$package" "$FAKE_DIR/installed" 2>/dev/null && printf 'install ok installed'
exit 0
''',
    "apt-get": r'''#!/bin/bash
echo "apt-get $*" >> "$FAKE_DIR/calls"
if [ "${FAKE_LOCKED:-0}" -gt 0 ]; then
  n=$(cat "$FAKE_DIR/locked" 2>/dev/null || echo 0)
  if [ "$n" -lt "$FAKE_LOCKED" ]; then
    echo $((n + 1)) > "$FAKE_DIR/locked"
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    exit 100
  fi
fi
case "$1" in
  update) exit 0 ;;
  source) mkdir -p freetype-2.12.1+dfsg; exit 0 ;;
  install)
    shift
    packages=()
    for p; do case "$p" in -*) ;; *) packages+=("$p") ;; esac; done
    for p in "${packages[@]}"; do
      if [ "$p" = "${FAKE_UNKNOWN:-}" ]; then echo "E: Unable to locate package $p" >&2; exit 100; fi
    done
    printf '%s\n' "${packages[@]}" >> "$FAKE_DIR/installed"
    exit 0 ;;
esac
exit 0
''',
    "sudo": r'''#!/bin/sh
echo "sudo $*" >> "$FAKE_DIR/calls"
while [ $# -gt 0 ]; do case "$1" in -*) shift ;; *) break ;; esac; done
exec "$@"
''',
    "npm": r'''#!/bin/sh
echo "npm $*" >> "$FAKE_DIR/calls"
mkdir -p node_modules
''',
    # Configuring does nothing; a build of the desktop game leaves a program that
    # says it ran.
    "cmake": r'''#!/bin/bash
echo "cmake $*" >> "$FAKE_DIR/calls"
while [ $# -gt 0 ]; do
  if [ "$1" = --build ]; then
    mkdir -p "$2/game/program"
    printf '#!/bin/sh\necho the game ran\n' > "$2/game/program/vantir"
    chmod +x "$2/game/program/vantir"
  fi
  shift
done
''',
    "ctest": '#!/bin/sh\necho "ctest $*" >> "$FAKE_DIR/calls"\n',
}

PLAY = {"cmake", "ninja-build", "g++", "pkg-config", "zlib1g-dev", "libstb-dev", "libjpeg-dev", "qt6-base-dev",
        "qt6-qpa-plugins", "libgl-dev", "libsdl2-dev", "libfreetype-dev", "libfontconfig-dev", "libxcb1-dev",
        "libxcb-shm0-dev", "fonts-ipafont-gothic", "libcpp-httplib-dev", "nlohmann-json3-dev"}
PAGE = {"emscripten", "fonttools", "libstb-dev"}
BROWSER = {"chromium"}


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


class Machine:
    """A copy of the scripts in a fresh tree, on a machine with nothing installed."""

    def __init__(self, source):
        self.dir = tempfile.mkdtemp(prefix="vantir_install_")
        self.tree = os.path.join(self.dir, "tree")
        for name in ("run", "test", "tools/install-deps", "tools/web-build", "tools/package",
                     "tests/web/package.json", "tests/web/package-lock.json"):
            target = os.path.join(self.tree, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if os.path.exists(os.path.join(source, name)):
                shutil.copy2(os.path.join(source, name), target)
        self.fakes = os.path.join(self.dir, "fakes")
        os.makedirs(self.fakes)
        for name, text in FAKES.items():
            path = os.path.join(self.fakes, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        # The machine's Debian archive, without source entries.
        self.apt_etc = os.path.join(self.dir, "apt")
        os.makedirs(os.path.join(self.apt_etc, "sources.list.d"))
        with open(os.path.join(self.apt_etc, "sources.list.d", "debian.sources"), "w") as f:
            f.write("Types: deb\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\n")

    def run(self, command, *args, **env):
        environment = dict(os.environ, PATH=self.fakes + os.pathsep + os.environ["PATH"], FAKE_DIR=self.fakes,
                           VANTIR_APT_ETC=self.apt_etc, DISPLAY=":99")
        environment.pop("VANTIR_NO_WEB", None)
        environment.update({k: str(v) for k, v in env.items()})
        return subprocess.run([os.path.join(self.tree, command), *args], cwd=self.tree, env=environment,
                              capture_output=True, text=True, timeout=120)

    def calls(self):
        path = os.path.join(self.fakes, "calls")
        return open(path).read().splitlines() if os.path.exists(path) else []

    def installed(self):
        path = os.path.join(self.fakes, "installed")
        return set(open(path).read().split()) if os.path.exists(path) else set()

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def run_installs_only_what_playing_needs(source):
    m = Machine(source)
    try:
        result = m.run("run", "--seed", "1")
        expect(result.returncode == 0, f"./run failed: {result.stderr}")
        expect(result.stdout == "the game ran\n", f"./run starts the game: {result.stdout!r}")
        expect(m.installed() == PLAY, f"./run installs what the desktop game needs and no more: "
               f"{sorted(m.installed() - PLAY)} too many, {sorted(PLAY - m.installed())} missing")
        expect(not any(c.startswith(("npm", "apt-get source")) for c in m.calls()),
               f"./run fetches no sources or node packages: {m.calls()}")
        expect(os.listdir(os.path.join(m.apt_etc, "sources.list.d")) == ["debian.sources"],
               "./run adds no source entries to the package manager")
        print("ok: ./run installs", len(PLAY), "packages, nothing of the page's")
    finally:
        m.close()


def page_and_tests_install_the_pages_tools(source):
    m = Machine(source)
    try:
        # tools/web-build installs first, then finds Emscripten missing (the fake
        # installs nothing real) and stops: what matters here is what it installed.
        m.run("tools/web-build")
        expect(PAGE <= m.installed(), f"tools/web-build installs the page's tools: {sorted(m.installed())}")
        expect(not BROWSER & m.installed(), "the page's build needs no browser")
        expect(os.path.isdir(os.path.join(m.tree, "build/web-deps/sources/freetype-2.12.1+dfsg")),
               "FreeType's source is fetched for the page")
        expect(os.path.exists(os.path.join(m.apt_etc, "sources.list.d", "vantir-deb-src.sources")),
               "the source entries are added for it")
    finally:
        m.close()
    m = Machine(source)
    try:
        result = m.run("run", "--web")
        expect(PAGE <= m.installed(), f"./run --web installs the page's tools: {sorted(m.installed())}: "
               f"{result.stderr}")
    finally:
        m.close()
    m = Machine(source)
    try:
        result = m.run("test")
        expect(result.returncode == 0, f"./test failed: {result.stderr}")
        expect(PLAY | PAGE | BROWSER | {"xvfb", "libgtest-dev", "lintian", "libpq-dev", "postgresql", "imagemagick", "vorbis-tools"} <= m.installed(),
               f"./test installs everything its tests need: {sorted(m.installed())}")
        expect(any(c.startswith("npm ci") for c in m.calls()), "./test installs the page test's node packages")
        expect(any(c.startswith("ctest") for c in m.calls()), "./test runs the tests")
        print("ok: ./run --web, tools/web-build and ./test install the page's tools")
    finally:
        m.close()


def waits_for_the_lock_and_goes_on(source):
    m = Machine(source)
    try:
        result = m.run("tools/install-deps", FAKE_LOCKED=3, VANTIR_LOCK_POLL="0.1", VANTIR_LOCK_WAIT=30)
        expect(result.returncode == 0, f"install-deps waits for the lock and goes on: {result.stderr}")
        expect("waiting for it to finish (at most 1 minute)" in result.stderr,
               f"it says that it waits, and how long at most: {result.stderr!r}")
        expect(result.stderr.count("waiting") == 1, f"... once: {result.stderr!r}")
        expect("E: Could not get lock" not in result.stderr, f"no raw error while it waits: {result.stderr!r}")
        expect(m.installed() == PLAY, "everything is installed once the lock is free")
        print("ok: a held lock is waited for, with a message")
    finally:
        m.close()


def a_failure_names_what_and_what_to_run(source):
    cases = [
        ({"FAKE_LOCKED": 1000, "VANTIR_LOCK_POLL": "0.1", "VANTIR_LOCK_WAIT": 1}, "a lock never freed",
         "still holds the lock"),
        ({"FAKE_UNKNOWN": "libsdl2-dev"}, "a package the archive does not have", "Unable to locate package"),
    ]
    for env, what, reason in cases:
        m = Machine(source)
        try:
            result = m.run("tools/install-deps", **env)
            expect(result.returncode != 0, f"{what}: install-deps fails")
            err = result.stderr
            expect("could not install: " in err and "libsdl2-dev" in err and "qt6-base-dev" in err,
                   f"{what}: the message names what could not be installed: {err!r}")
            expect("sudo apt-get install " in err and "run this command again" in err,
                   f"{what}: ... and what to run: {err!r}")
            expect(reason in err, f"{what}: ... and why: {err!r}")
            print(f"ok: {what}: the failure names the packages and what to run")
        finally:
            m.close()


def main():
    source = os.path.abspath(sys.argv[1])
    try:
        run_installs_only_what_playing_needs(source)
        page_and_tests_install_the_pages_tools(source)
        waits_for_the_lock_and_goes_on(source)
        a_failure_names_what_and_what_to_run(source)
    except Failure as f:
        print("FAILED:", f)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
