#!/usr/bin/env python3
"""The menu's launcher, vantir-desktop, beside a stand-in for the game: it runs the
program installed beside it (also when started by a relative name or through a link,
and never a `vantir` that lies in the data folder), in the data folder, with the
arguments; a failure started without a terminal is shown in a dialog tool's box."""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

FAKE_GAME = """#!/bin/sh
printf '%s\\n' "$(pwd)" "$@" > "$OUT"
if [ -n "$FAIL" ]; then echo "vantir: $FAIL" >&2; exit 3; fi
"""
DECOY = """#!/bin/sh
echo decoy > "$OUT"
"""
FAKE_DIALOG = """#!/bin/sh
printf '%s\\n' "$@" > "$DIALOG_OUT"
"""


def script(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, stat.S_IRWXU | stat.S_IRGRP | stat.S_IXGRP | stat.S_IROTH | stat.S_IXOTH)


def main():
    launcher_source = sys.argv[1]
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as work:
        games = os.path.join(work, "prefix", "games")
        os.makedirs(games)
        launcher = os.path.join(games, "vantir-desktop")
        shutil.copy(launcher_source, launcher)
        script(os.path.join(games, "vantir"), FAKE_GAME)
        data = os.path.join(work, "data")
        os.makedirs(os.path.join(data, "vantir"))
        script(os.path.join(data, "vantir", "vantir"), DECOY)
        links = os.path.join(work, "bin")
        os.makedirs(links)
        os.symlink(os.path.relpath(launcher, links), os.path.join(links, "vd"))
        tools = os.path.join(work, "tools")
        os.makedirs(tools)
        script(os.path.join(tools, "zenity"), FAKE_DIALOG)
        out = os.path.join(work, "out.txt")
        dialog_out = os.path.join(work, "dialog.txt")
        env = dict(os.environ, XDG_DATA_HOME=data, OUT=out, DIALOG_OUT=dialog_out,
                   PATH=tools + os.pathsep + os.environ.get("PATH", ""))
        env.pop("FAIL", None)

        def start(command, cwd, extra=None):
            for f in (out, dialog_out):
                if os.path.exists(f):
                    os.remove(f)
            return subprocess.run(command, cwd=cwd, env=dict(env, **(extra or {})), stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=60)

        def read(path):
            return open(path).read().splitlines() if os.path.exists(path) else None

        for command, cwd in [(["./vantir-desktop", "--seed", "4"], games),
                             (["./vd", "--seed", "4"], links),
                             ([os.path.join(links, "vd"), "--seed", "4"], work)]:
            run = start(command, cwd)
            expect(run.returncode == 0, f"{command} from {cwd}: status {run.returncode}: {run.stderr}")
            expect(read(out) == [os.path.join(data, "vantir"), "--seed", "4"],
                   f"{command} from {cwd} ran {read(out)}")
            expect(read(dialog_out) is None, f"{command}: a box for a game that went well")

        run = start(["./vd"], links, {"FAIL": "no display to open the game's window on"})
        expect(run.returncode == 3, f"a failing game's status is lost: {run.returncode}")
        box = "\n".join(read(dialog_out) or [])
        expect("no display to open the game's window on" in box, f"the failure is not shown: {box!r}")
        expect("no display" in run.stderr, f"nor on stderr: {run.stderr!r}")

        os.remove(os.path.join(games, "vantir"))
        run = start(["./vantir-desktop"], games)
        expect(run.returncode == 127, f"a missing game: status {run.returncode}")
        expect(read(out) is None, "the data folder's vantir ran")
        box = "\n".join(read(dialog_out) or [])
        expect(os.path.join(games, "vantir") in box and "missing" in box, f"a missing game is not shown: {box!r}")

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("ok: the launcher runs the game beside it in the data folder and shows its failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
