#!/usr/bin/env python3
"""What a new player meets in the first minutes, through the X server as they meet it:

- a quiet start on a machine without a sound card (nothing on stderr), where Esc in an
  open menu closes the menu and only a second Esc ends the program;
- the main window's native window destroyed by another program ends the program;
- a 640 x 480 screen shows the whole window; on 1024 x 768 at scale factor 2 the
  window and the ranking window (F4) stay on the screen, Esc closes the ranking.

    first_minutes.py <vantir program> [<folder for screenshots>]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from x11session import XSession, wait_for  # noqa: E402


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def geometry(x, window):
    """(left, top, width, height) of a window on the screen."""
    out = x.run("xdotool", "getwindowgeometry", window, check=False)
    position = re.search(r"Position: (-?\d+),(-?\d+)", out)
    size = re.search(r"Geometry: (\d+)x(\d+)", out)
    if not position or not size:
        return None
    return tuple(int(v) for v in position.groups() + size.groups())


class Game:
    """The program on its own X server, in a fresh folder."""

    def __init__(self, program, width=800, height=600, window_manager=False, env=None, shots=None, args=()):
        self.x = XSession(width, height, window_manager=window_manager)
        self.work = tempfile.mkdtemp(prefix="vantir_first_")
        self.shots = shots
        environment = dict(self.x.env, QT_QPA_PLATFORM="xcb")
        environment.pop("ASAN_OPTIONS", None)
        # Under the sanitizers: a leak report fails the quiet start, the list of known
        # suppressed leaks is not ours to judge.
        if "LSAN_OPTIONS" in environment:
            environment["LSAN_OPTIONS"] += ":print_suppressions=0"
        # A desktop session without a session manager or a sound card.
        for name in ("XDG_RUNTIME_DIR", "SDL_AUDIODRIVER", "QT_SCALE_FACTOR"):
            environment.pop(name, None)
        environment.update(env or {})
        self.stderr = os.path.join(self.work, "stderr.txt")
        with open(self.stderr, "w") as err:
            self.process = subprocess.Popen([program, *args], cwd=self.work, env=environment, stderr=err,
                                            stdout=subprocess.DEVNULL)
        self.window = self.x.find_window("^Vantir$", 40)
        if not self.window:
            status, errors = self.process.poll(), self.errors()[-2000:]
            self.close()
            raise Failure(f"the main window titled Vantir appears (program status {status}, "
                          f"stderr {errors!r})")

    def shot(self, name):
        image = self.x.screenshot()
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            image.save_png(os.path.join(self.shots, name + ".png"))
        return image

    def wait(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def errors(self):
        with open(self.stderr) as f:
            return f.read()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.x.close()
        shutil.rmtree(self.work, ignore_errors=True)


def quiet_start_and_esc_in_a_menu(program, shots):
    game = Game(program, shots=shots)
    try:
        x = game.x
        time.sleep(1.0)
        # Open the first menu with the pointer, as a player does, and press Esc in it.
        x.run("xdotool", "mousemove", "--window", game.window, "20", "8", "click", "1")
        time.sleep(0.7)
        game.shot("menu_open")
        x.key("Down")
        x.key("Escape")
        time.sleep(0.7)
        expect(game.process.poll() is None, "Esc in an open menu closes the menu, not the program")
        # The menu bar may keep the keyboard for one more Esc, as menu bars do.
        status = None
        for _ in range(2):
            x.key("Escape")
            status = game.wait(10)
            if status is not None:
                break
        expect(status == 0, f"Esc outside the menu ends the program with status 0 (got {status})")
        expect(game.errors() == "", f"nothing on stderr: {game.errors()!r}")
    finally:
        game.close()


def native_window_destroyed(program):
    game = Game(program)
    try:
        game.x.run("xdotool", "key", "F1")
        time.sleep(0.5)
        game.x.run("xdotool", "windowclose", game.window, check=False)
        status = game.wait(15)
        expect(status is not None, "the program ends when its window is destroyed by another program")
        expect(status == 0, f"... with status 0 (got {status})")
    finally:
        game.close()


def fits(box, width, height):
    left, top, w, h = box
    return left >= 0 and top >= 0 and left + w <= width and top + h <= height


def small_screen(program, shots, width, height, env, name, window_manager=False):
    game = Game(program, width, height, window_manager=window_manager, env=env, shots=shots)
    try:
        x = game.x
        time.sleep(1.0)
        x.key("F1")
        time.sleep(1.0)
        box = geometry(x, game.window)
        game.shot(name)
        expect(box and fits(box, width, height),
               f"on {width}x{height} {env or ''} the main window {box} fits the screen")
        x.key("F4")
        listing = x.find_window("ランキング", 10)
        expect(listing, "F4 opens the ranking window")
        time.sleep(0.7)
        box = geometry(x, listing)
        game.shot(name + "_ranking")
        expect(box and fits(box, width, height), f"the ranking window {box} fits the screen")
        x.key("Escape")
        expect(wait_for(lambda: not x.find_window("ランキング", 0.2), 5), "Esc closes the ranking window")
        expect(game.process.poll() is None, "... and only the ranking window")
    finally:
        game.close()


def run_steps(title, steps):
    """Runs steps(program, shots) for `SCRIPT <vantir program> [<folder for screenshots>]`:
    the exit status is 0 when every step passed, 1 at the first that failed."""
    program = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    try:
        steps(program, shots)
        print(f"{title}: all steps passed")
        return 0
    except Failure as f:
        print(f"{title} FAILED:", f)
        return 1


def steps(program, shots):
    quiet_start_and_esc_in_a_menu(program, shots)
    native_window_destroyed(program)
    small_screen(program, shots, 640, 480, {}, "screen_640x480")
    small_screen(program, shots, 1024, 768, {"QT_SCALE_FACTOR": "2"}, "screen_1024x768_scale2")


if __name__ == "__main__":
    sys.exit(run_steps("first minutes", steps))
