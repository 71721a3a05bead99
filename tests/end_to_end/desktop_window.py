#!/usr/bin/env python3
"""The game's window as a player handles it, through the X server, with no window
manager and with twm:

- after the name prompt and the ranking window close, the game window has the keys
  again (its caption has no " [Pause]" and Left moves the paddle); a key held as the
  prompt opens neither repeats nor comes up in it;
- the game stands still under an open menu, and Esc that closes the menu gives the
  arrows back to the game;
- F2 resumes a game that F3 paused, whatever the window manager did with the window;
- a resized window shows the field scaled and centred, F11 full screen too, and Esc
  still ends the program;
- a second copy does not open exactly over the first;
- an unusable QT_SCALE_FACTOR is ignored with one warning, an 8-bit display refused.

    desktop_window.py <vantir program> [<folder for screenshots>]
"""
import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11session import XSession, wait_for  # noqa: E402
from first_minutes import run_steps, Game, expect, geometry  # noqa: E402

PADDLE_TOP_ROW = (0x80, 0x00, 0x00)
BALL_TOP_ROW = (0xFF, 0xFF, 0x00)


def seed_ranking(path):
    """Ten rows below any result, so that the game asks for a name."""
    with open(path, "wb") as f:
        for _ in range(10):
            f.write(struct.pack("<B20s3xiii4xd", 1, b"-", -1, 0, 0, 46000.0))


def first_name(path):
    with open(path, "rb") as f:
        data = f.read()
    return data[1:1 + min(data[0], 20)] if len(data) >= 48 else b""


def paddle_moves_left(game):
    """Left held for a moment moves the paddle: the game window has the keys."""
    x = game.x
    start = wait_for(lambda: x.screenshot().find(PADDLE_TOP_ROW), 5)
    x.key_down("Left")
    time.sleep(0.4)
    x.key_up("Left")
    moved = wait_for(lambda: (lambda p: p and start and p[0] < start[0] - 10 and p)(x.screenshot().find(PADDLE_TOP_ROW)), 3)
    return start, moved


def open_ranking(x):
    """F4 in a new game opens the ranking window. The last game may have ended just
    before (on a busy machine the ball is soon lost) and asked for a name: the prompt
    then takes the keys, so it is dismissed and the keys are sent again."""
    for _ in range(3):
        prompt = x.find_window("位入賞", 0.2)
        if prompt:
            x.key("Escape")
            wait_for(lambda: not x.find_window("位入賞", 0.2), 5)
        x.key("F1", "F4")
        ranking = x.find_window("ランキング", 5)
        if ranking:
            return ranking
    return None


def keys_back_after_dialogs(program, shots, wm):
    game = Game(program, window_manager=wm, shots=shots)
    try:
        x, name = game.x, "twm" if wm else "no_wm"
        ranking = os.path.join(game.work, "Vantir.rnk")
        seed_ranking(ranking)
        time.sleep(1.0)
        x.focus(game.window)
        x.key("F1")
        time.sleep(0.5)
        # Steering away from the ball as it is lost: Left stays down as the prompt opens
        # and while the name is typed.
        x.key_down("Left")
        prompt = x.find_window("位入賞", 30)
        expect(prompt, "the game ends and the name prompt opens")
        time.sleep(1.0)
        x.type("Kenji")
        time.sleep(0.3)
        x.key_up("Left")
        time.sleep(0.3)
        x.key("Return")
        expect(wait_for(lambda: first_name(ranking) == b"Kenji", 5),
               f"[{name}] the prompt stores the typed name only, not the held key's work: {first_name(ranking)!r}")
        expect(wait_for(lambda: x.title(game.window) == "Vantir", 5),
               f"[{name}] after the prompt the caption is Vantir, not {x.title(game.window)!r}")
        x.key("F1")
        time.sleep(0.3)
        game.shot("after_prompt_" + name)
        start, moved = paddle_moves_left(game)
        expect(moved, f"[{name}] after the prompt Left moves the paddle ({start} then {moved})")

        expect(open_ranking(x), "F4 opens the ranking window")
        time.sleep(0.5)
        x.key("Escape")
        expect(wait_for(lambda: not x.find_window("ランキング", 0.2), 5), "Esc closes the ranking window")
        # The ranking paused the game; F1 plays a new one.
        x.key("F1")
        expect(wait_for(lambda: x.title(game.window) == "Vantir", 5),
               f"[{name}] after the ranking and F1 the caption is Vantir, not {x.title(game.window)!r}")
        start, moved = paddle_moves_left(game)
        expect(moved, f"[{name}] after the ranking Left moves the paddle ({start} then {moved})")
    finally:
        game.close()


def esc_closes_menu(program, wm):
    game = Game(program, window_manager=wm)
    try:
        x = game.x
        time.sleep(1.0)
        x.focus(game.window)
        x.key("F1")
        x.run("xdotool", "mousemove", "--window", game.window, "20", "8", "click", "1")
        time.sleep(0.7)
        # Blocks fall while a game runs: under an open menu the window stays the same.
        left, top, width, height = geometry(x, game.window)
        area = (left, top, left + width, top + height)
        before = x.screenshot().region(area)
        time.sleep(1.0)
        expect(x.screenshot().region(area) == before, "the game stands still under the open menu")
        x.key("Escape")
        time.sleep(0.5)
        expect(game.process.poll() is None, "Esc in the open menu closes only the menu")
        start, moved = paddle_moves_left(game)
        expect(moved, f"after Esc closed the menu Left moves the paddle ({start} then {moved})")
    finally:
        game.close()


def pause_by_minimising(program, shots, wm):
    game = Game(program, window_manager=wm, shots=shots)
    try:
        x, name = game.x, "twm" if wm else "no_wm"
        time.sleep(1.0)
        x.focus(game.window)
        x.key("F1")
        time.sleep(0.3)
        x.key("F3")
        time.sleep(2.0)
        if wm:
            expect(wait_for(lambda: not x.find_window("^Vantir", 0.2), 5), "under twm F3 iconifies the window")
            x.run("xdotool", "windowmap", game.window, check=False)
        window = x.find_window("^Vantir", 10)
        expect(window, "the window is shown again")
        x.focus(window)
        time.sleep(0.5)
        before = x.screenshot().find(BALL_TOP_ROW)
        time.sleep(0.5)
        expect(x.screenshot().find(BALL_TOP_ROW) == before, "the game stays paused until F2")
        game.shot("after_f3_" + name)
        x.key("F2")
        moved = wait_for(lambda: (lambda b: b and b != before)(x.screenshot().find(BALL_TOP_ROW)), 3)
        game.shot("after_f3_f2_" + name)
        expect(moved, f"[{name}] F2 resumes the game F3 paused: the ball moves from {before}")
    finally:
        game.close()


def start_counting_paddle(game):
    """Starts a game and returns how many pixels of the paddle's top row it shows."""
    time.sleep(1.0)
    game.x.focus(game.window)
    game.x.key("F1")
    return wait_for(lambda: game.x.screenshot().count(PADDLE_TOP_ROW), 5)


def shown_larger(x, plain):
    """The screen once it shows the paddle larger than `plain` pixels; False if it
    does not within 5 s."""
    return wait_for(lambda: (lambda i: i.count(PADDLE_TOP_ROW) > plain * 1.5 and i)(x.screenshot()), 5)


def resized_and_full_screen(program, shots, wm):
    # Whole factors keep the pictures' colours exact: the field at twice its size in a
    # window made 800 wide and twice as high, and full screen on a 640 x 960 screen.
    name = "twm" if wm else "no_wm"
    game = Game(program, 1280, 1024, window_manager=wm, shots=shots)
    try:
        x = game.x
        plain = start_counting_paddle(game)
        menu_bar = geometry(x, game.window)[3] - 480
        x.run("xdotool", "windowmove", game.window, "0", "0", check=False)
        x.run("xdotool", "windowsize", game.window, "800", str(960 + menu_bar), check=False)
        image = shown_larger(x, plain)
        game.shot("resized_" + name)
        expect(image, f"[{name}] the resized window shows the field larger")
        scale = (image.count(PADDLE_TOP_ROW) / plain) ** 0.5  # an area: twice as wide and high
        expect(abs(scale - 2) < 0.05, f"[{name}] ... at twice its size, not {scale:.2f}")
        left, top, width, height = geometry(x, game.window)
        paddle = image.find(PADDLE_TOP_ROW, (left, top, left + width, top + height))
        # The paddle starts at 128 of 320: in a centred field, 80 + 256 from the left.
        expect(paddle and abs(paddle[0] - (left + (width - 640) // 2 + 256)) <= 2,
               f"[{name}] the field is centred: paddle at {paddle}, window {left}+{width}")
        # Between whole factors the field is scaled smoothly: no longer the exact colours.
        x.run("xdotool", "windowsize", game.window, "700", "700", check=False)
        time.sleep(1.0)
        game.shot("resized_smooth_" + name)
    finally:
        game.close()
    game = Game(program, 640, 960, window_manager=wm, shots=shots)
    try:
        x = game.x
        plain = start_counting_paddle(game)
        x.key("F11")
        full = shown_larger(x, plain)
        game.shot("full_screen_" + name)
        expect(full, f"[{name}] F11 shows the field full screen, scaled to the screen")
        scale = (full.count(PADDLE_TOP_ROW) / plain) ** 0.5
        expect(abs(scale - 2) < 0.05, f"[{name}] ... at the screen's scale (2), not {scale:.2f}")
        expect(full.find(PADDLE_TOP_ROW)[1] == 900, f"[{name}] ... from the screen's top: paddle at {full.find(PADDLE_TOP_ROW)}")
        x.key("Escape")
        status = game.wait(10)
        expect(status == 0, f"[{name}] Esc ends the program from full screen with status 0 (got {status})")
    finally:
        game.close()


def second_copy_beside_the_first(program, wm):
    game = Game(program, window_manager=wm)
    second = None
    try:
        x = game.x
        first = geometry(x, game.window)
        env = dict(x.env, QT_QPA_PLATFORM="xcb")
        env.pop("ASAN_OPTIONS", None)
        second = subprocess.Popen([program], cwd=game.work, env=env, stderr=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL)
        windows = wait_for(lambda: (lambda ids: len(ids) >= 2 and ids)(
            x.run("xdotool", "search", "--onlyvisible", "--name", "^Vantir", check=False).split()), 40)
        expect(windows, "the second copy's window appears")
        boxes = [geometry(x, w) for w in windows]
        expect(boxes[0][:2] != boxes[1][:2],
               f"[{'twm' if wm else 'no_wm'}] the second window does not open over the first: {boxes} (first {first})")
    finally:
        if second:
            second.kill()
            second.wait()
        game.close()


def unusable_scale_factor(program):
    game = Game(program, env={"QT_SCALE_FACTOR": "nan"})
    try:
        box = geometry(game.x, game.window)
        expect(box and box[2] >= 320 and box[3] >= 480, f"with QT_SCALE_FACTOR=nan the window shows at 1: {box}")
        game.x.key("Escape")
        status = game.wait(10)
        lines = [line for line in game.errors().splitlines() if line]
        expect(status == 0, f"... and Esc ends it with status 0 (got {status}; {game.errors()[-800:]!r})")
        expect(len(lines) == 1 and "QT_SCALE_FACTOR" in lines[0], f"... with one warning: {lines!r}")
    finally:
        game.close()


def eight_bit_display(program):
    x = XSession(window_manager=False, depth=8)
    try:
        env = dict(x.env, QT_QPA_PLATFORM="xcb")
        env.pop("ASAN_OPTIONS", None)
        with tempfile.TemporaryDirectory() as work:
            run = subprocess.run([program], cwd=work, env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True, timeout=60)
        expect(run.returncode == 1 and "8 bits per pixel" in run.stderr,
               f"an 8-bit display is refused with a message: status {run.returncode}, {run.stderr[-500:]!r}")
    finally:
        x.close()


def steps(program, shots):
    for wm in (False, True):
        keys_back_after_dialogs(program, shots, wm)
        pause_by_minimising(program, shots, wm)
        resized_and_full_screen(program, shots, wm)
        second_copy_beside_the_first(program, wm)
    esc_closes_menu(program, False)
    unusable_scale_factor(program)
    eight_bit_display(program)


if __name__ == "__main__":
    sys.exit(run_steps("desktop window", steps))
