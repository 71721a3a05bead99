#!/usr/bin/env python3
"""Full screen, the menus from the keyboard and where windows open, through the X
server with no window manager and under twm, the field's pixels compared over time:

- full screen shows every frame of a running game (from a game, and from the start
  screen then F1), and so does the window after it, which keeps its place;
- F10, or Alt pressed and released, opens the menu bar: the game stands still, the
  arrows move in it, Enter chooses, Esc gives the keys back to the game;
- a second copy opens clear of the first one's title bar; the ranking window opens
  over the game's window.

    full_screen_and_menus.py <vantir program> [<folder for screenshots>]
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11session import wait_for  # noqa: E402
from first_minutes import run_steps, Game, expect  # noqa: E402
from desktop_window import PADDLE_TOP_ROW, paddle_moves_left  # noqa: E402


def client_box(x, window):
    """(left, top, width, height) of the window's own area, and how far it lies inside
    what the window manager put around it (its title bar's height)."""
    out = x.run("xwininfo", "-id", window, check=False)
    values = [re.search(rf"{name}:\s+(-?\d+)", out) for name in
              ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Relative upper-left Y")]
    expect(all(values), f"the window's geometry: {out!r}")
    numbers = [int(v.group(1)) for v in values]
    # Without a window manager the window's parent is the screen: nothing around it.
    framed = numbers[4] != numbers[1]
    return tuple(numbers[:4]), numbers[4] if framed else 0


def area_of(box):
    left, top, width, height = box
    return left, top, left + width, top + height


def moving(x, area, what, timeout=3):
    """True when the pixels of the area change within the timeout: frames are shown."""
    before = x.screenshot().region(area)
    expect(wait_for(lambda: x.screenshot().region(area) != before, timeout), what)


def standing_still(x, area, what, seconds=1.0):
    before = x.screenshot().region(area)
    time.sleep(seconds)
    expect(x.screenshot().region(area) == before, what)


def full_screen_shows_every_frame(program, shots, wm):
    name = "twm" if wm else "no_wm"
    # A screen the window fits at scale 1 and the field fills at 2.
    game = Game(program, 640, 960, window_manager=wm, shots=shots)
    try:
        x = game.x
        time.sleep(1.0)
        x.focus(game.window)
        placed, _ = client_box(x, game.window)
        screen = (0, 0, 640, 960)
        # From the start screen: F11, then F1 starts a game that shows full screen.
        x.key("F11")
        time.sleep(1.5)
        x.key("F1")
        expect(wait_for(lambda: x.screenshot().count(PADDLE_TOP_ROW) > 200, 5),
               f"[{name}] F11 on the start screen, then F1: the game shows full screen")
        moving(x, screen, f"[{name}] full screen from the start screen shows the game's frames")
        for turn in range(2):
            first = game.shot(f"full_screen_moving_1_{name}") if turn == 0 else x.screenshot()
            time.sleep(0.3)
            expect(wait_for(lambda: x.screenshot().region(screen) != first.region(screen), 3),
                   f"[{name}] full screen shows every frame (turn {turn + 1})")
            if turn == 0:
                game.shot(f"full_screen_moving_2_{name}")
            x.key("F11")
            time.sleep(1.5)
            # The switch may give the window a new X window.
            box, _ = client_box(x, x.find_window("^Vantir$", 5))
            expect(abs(box[0] - placed[0]) <= 2 and abs(box[1] - placed[1]) <= 2,
                   f"[{name}] back from full screen the window is where it was: {box[:2]}, not {placed[:2]}")
            moving(x, area_of(box), f"[{name}] the window after full screen shows the game's frames")
            if turn == 0:
                game.shot(f"window_after_full_screen_{name}")
            # F1 starts over, so that no game ends before the next turn.
            x.key("F1", "F11")
            expect(wait_for(lambda: x.screenshot().count(PADDLE_TOP_ROW) > 200, 5),
                   f"[{name}] F11 from a running game goes full screen again")
        x.key("F11")
        time.sleep(1.5)
        x.key("Escape")
        status = game.wait(10)
        expect(status == 0, f"[{name}] Esc ends the program (status {status}; {game.errors()[-1500:]!r})")
    finally:
        game.close()


def menu_from_the_keyboard(program, shots, wm):
    name = "twm" if wm else "no_wm"
    game = Game(program, window_manager=wm, shots=shots)
    try:
        x = game.x
        time.sleep(1.0)
        x.focus(game.window)
        box, _ = client_box(x, game.window)
        window = area_of(box)
        field = (box[0], box[1] + box[3] - 480, box[0] + 320, box[1] + box[3])
        # F10 on the start screen opens ゲーム over the field; Down and Enter choose 開始.
        closed = x.screenshot().region(window)
        x.key("F10")
        expect(wait_for(lambda: x.screenshot().region(window) != closed, 3), f"[{name}] F10 opens the menu")
        time.sleep(0.3)
        game.shot(f"menu_f10_{name}")
        x.key("Down", "Return")
        moving(x, field, f"[{name}] F10, Down, Enter: 開始 starts a game")
        # Under the open menu the game stands still; Esc gives the arrows back to it.
        x.key("F10")
        time.sleep(0.5)
        standing_still(x, field, f"[{name}] the game stands still under the menu F10 opened")
        x.key("Escape")
        time.sleep(0.5)
        expect(game.process.poll() is None, f"[{name}] Esc in the menu closes only the menu")
        start, moved = paddle_moves_left(game)
        expect(moved, f"[{name}] after Esc Left moves the paddle ({start} then {moved})")
        # Alt alone opens it too, and the arrows move across the bar: Right goes to 設定,
        # where Down, Right and Down choose English in Language / 言語.
        x.key("F1")
        time.sleep(0.3)
        x.key("F2")  # paused, so that only the menu changes the window's pixels
        time.sleep(0.3)
        closed = x.screenshot().region(window)
        x.key("alt")
        expect(wait_for(lambda: x.screenshot().region(window) != closed, 3), f"[{name}] Alt alone opens the menu")
        time.sleep(0.5)
        opened = x.screenshot().region(window)
        x.key("Right")
        time.sleep(0.5)
        expect(x.screenshot().region(window) != opened, f"[{name}] Alt opens the menu and Right moves to the next")
        settings = os.path.join(x.dir, "config", "vantir", "settings")
        x.key("Down", "Right", "Down", "Return")
        expect(wait_for(lambda: os.path.exists(settings) and "en" in open(settings).read(), 5),
               f"[{name}] Alt, Right, Down, Right, Down, Enter chooses English")
        x.key("Escape")
        expect(game.wait(10) == 0, f"[{name}] Esc outside the menu ends the program")
    finally:
        game.close()


def second_copy(program, wm, width, height):
    """The first copy's window and the second's, and the first one's title bar."""
    game = Game(program, width, height, window_manager=wm)
    second = None
    try:
        x = game.x
        first, title = client_box(x, game.window)
        env = dict(x.env, QT_QPA_PLATFORM="xcb")
        env.pop("ASAN_OPTIONS", None)
        second = subprocess.Popen([program], cwd=game.work, env=env, stderr=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL)
        windows = wait_for(lambda: (lambda ids: len(ids) >= 2 and ids)(
            x.run("xdotool", "search", "--onlyvisible", "--name", "^Vantir$", check=False).split()), 40)
        expect(windows, "the second copy's window appears")
        time.sleep(1.0)
        other = [w for w in windows if w != game.window][0]
        return first, client_box(x, other)[0], title
    finally:
        if second:
            second.kill()
            second.wait()
        game.close()


def windows_open_in_sight(program, wm):
    name = "twm" if wm else "no_wm"
    # The ranking opens over the game's window, also where the place it was designed at
    # lies beside it (a large screen centres the game's window).
    game = Game(program, 1280, 1024, window_manager=wm)
    try:
        x = game.x
        main, _ = client_box(x, game.window)
        x.focus(game.window)
        x.key("F4")
        ranking = x.find_window("ランキング", 10)
        expect(ranking, "F4 opens the ranking window")
        time.sleep(0.7)
        box, _ = client_box(x, ranking)
        centre = (box[0] + box[2] // 2, box[1] + box[3] // 2)
        expect(main[0] <= centre[0] < main[0] + main[2] and main[1] <= centre[1] < main[1] + main[3],
               f"[{name}] the ranking window {box} opens over the game's window {main}")
        x.key("Escape")
    finally:
        game.close()
    # A second copy leaves the first one's title bar in sight: a step down past it and
    # aside, or, on a screen with no room below, half a window aside.
    for width, height in ((1280, 1024), (800, 600)):
        first, other, title = second_copy(program, wm, width, height)
        dx, dy = other[0] - first[0], other[1] - first[1]
        expect((dy >= title + 8 and abs(dx) >= 16) or abs(dx) >= first[2] // 2,
               f"[{name} {width}x{height}] the second window {other} leaves the first one's title bar "
               f"({title} high) in sight: {dx} aside, {dy} down from {first}")


def steps(program, shots):
    for wm in (False, True):
        full_screen_shows_every_frame(program, shots, wm)
        menu_from_the_keyboard(program, shots, wm)
        windows_open_in_sight(program, wm)


if __name__ == "__main__":
    sys.exit(run_steps("full screen and menus", steps))
