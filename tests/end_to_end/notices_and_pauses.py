#!/usr/bin/env python3
"""What the field says and when a game goes on, through the X server with no window
manager and under twm:

- the start screen says how to start and a paused game says so on the field, in
  Japanese and in English; --autoplay draws its pause as it always did (no notice);
- a pause that the ranking window made ends when it closes, one made with F2 stays;
- the English 遊び方 window shows its whole text without a scroll bar, as the
  Japanese one does;
- a letter key held as the game ends does not type into the name prompt, even when
  its release reaches none of the program's windows.

    notices_and_pauses.py <vantir program> [<folder for screenshots>]
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11session import wait_for  # noqa: E402
from first_minutes import run_steps, Game, expect  # noqa: E402
from desktop_window import first_name, seed_ranking  # noqa: E402
from full_screen_and_menus import client_box, moving, standing_still  # noqa: E402
from pause_and_help import menu_titles  # noqa: E402

NAVY = (0, 0, 128)  # the notices' band, as the Game Over panel's


def field_of(x, window):
    box, _ = client_box(x, window)
    left, top, width, height = box
    return left, top + height - 480, left + 320, top + height


def band(field):
    """The part of the field a notice's band covers."""
    return field[0], field[1] + 216, field[2], field[1] + 290


def notices(program, shots, wm):
    name = "twm" if wm else "no_wm"
    hints = {}
    for lang in ("ja", "en"):
        game = Game(program, window_manager=wm, shots=shots, args=("--lang", lang))
        try:
            x = game.x
            time.sleep(1.0)
            x.focus(game.window)
            field = field_of(x, game.window)
            image = wait_for(lambda: (lambda i: i.count(NAVY, band(field)) > 2000 and i)(x.screenshot()), 5)
            expect(image, f"[{name} {lang}] the start screen says how to start")
            hints[lang] = image.region(field)
            game.shot(f"start_hint_{lang}_{name}")
            x.key("F1")
            expect(wait_for(lambda: x.screenshot().count(NAVY, band(field)) == 0, 5),
                   f"[{name} {lang}] the hint goes as the game starts")
            x.key("F2")
            image = wait_for(lambda: (lambda i: i.count(NAVY, band(field)) > 2000 and i)(x.screenshot()), 5)
            expect(image, f"[{name} {lang}] F2: the field says the game is paused")
            game.shot(f"pause_notice_{lang}_{name}")
            standing_still(x, field, f"[{name} {lang}] the paused game stands still")
            x.key("F2")
            expect(wait_for(lambda: x.screenshot().count(NAVY, band(field)) == 0, 5),
                   f"[{name} {lang}] F2 again: the notice goes")
            moving(x, field, f"[{name} {lang}] ... and the game plays on")
        finally:
            game.close()
    expect(hints["ja"] != hints["en"], f"[{name}] the hint is in the chosen language")

    # A game that plays itself pauses as it always did: its last frame, no notice.
    game = Game(program, window_manager=wm, args=("--autoplay",))
    try:
        x = game.x
        time.sleep(1.0)
        x.focus(game.window)
        field = field_of(x, game.window)
        moving(x, field, f"[{name}] --autoplay plays")
        x.key("F2")
        time.sleep(0.5)
        standing_still(x, field, f"[{name}] --autoplay pauses on F2")
        expect(x.screenshot().count(NAVY, band(field)) == 0, f"[{name}] --autoplay's pause draws no notice")
    finally:
        game.close()


def window_pause_ends_with_the_window(program, wm):
    name = "twm" if wm else "no_wm"
    game = Game(program, window_manager=wm)
    try:
        x = game.x
        time.sleep(1.0)
        x.focus(game.window)
        field = field_of(x, game.window)
        for paused_first in (False, True):
            x.key("F1")
            time.sleep(0.3)
            if paused_first:
                x.key("F2")
            x.key("F4")
            ranking = x.find_window("ランキング", 10)
            expect(ranking, "F4 opens the ranking window")
            time.sleep(0.5)
            x.key("Escape")
            expect(wait_for(lambda: not x.find_window("ランキング", 0.2), 5), "Esc closes it")
            x.focus(game.window)
            if paused_first:
                standing_still(x, field, f"[{name}] a game paused with F2 stays paused after the ranking")
                expect(x.title(game.window) == "Vantir [Pause]", f"[{name}] ... and says so: {x.title(game.window)!r}")
                x.key("F2")
                moving(x, field, f"[{name}] ... until F2")
            else:
                moving(x, field, f"[{name}] the game goes on as the ranking it opened closes")
                expect(wait_for(lambda: x.title(game.window) == "Vantir", 3),
                       f"[{name}] ... with a plain caption: {x.title(game.window)!r}")
    finally:
        game.close()


def help_fits(program, shots, wm):
    name = "twm" if wm else "no_wm"
    for lang, caption in (("ja", "遊び方"), ("en", "How to play")):
        game = Game(program, window_manager=wm, shots=shots, args=("--lang", lang))
        try:
            x = game.x
            time.sleep(1.0)
            box, _ = client_box(x, game.window)
            titles = menu_titles(x.screenshot(), box)
            expect(len(titles) >= 4, f"the menu bar's titles, the last the help menu: {titles}")
            x.run("xdotool", "mousemove", str(titles[-1]), str(box[1] + 10), "click", "1")
            time.sleep(0.5)
            x.key("Down", "Return")
            window = x.find_window(f"^{caption}$", 10)
            expect(window, f"[{name} {lang}] the help menu opens {caption}")
            time.sleep(0.7)
            image = game.shot(f"how_to_play_{lang}_{name}")
            (left, top, width, height), _ = client_box(x, window)
            # The text's box starts 8 pixels in and is 440 wide: its right edge, where a
            # scroll bar would be, shows only the window's colour when all fits.
            face = image.pixel(left + 3, top + 3)
            strip = [(px, py) for px in range(left + 8 + 440 - 16, left + 8 + 440 - 3)
                     for py in range(top + 12, top + height - 50)]
            marked = sum(1 for px, py in strip if image.pixel(px, py) != face)
            expect(marked < 10, f"[{name} {lang}] {caption} shows all its text without a scroll bar "
                                f"({marked} pixels at its right edge)")
            x.key("Escape")
        finally:
            game.close()


def held_letter_does_not_type(program, wm):
    name = "twm" if wm else "no_wm"
    game = Game(program, window_manager=wm)
    try:
        x = game.x
        ranking = os.path.join(game.work, "Vantir.rnk")
        seed_ranking(ranking)
        time.sleep(1.0)
        x.focus(game.window)
        x.key("F1")
        time.sleep(0.5)
        # Steering with H: the paddle leaves the ball, which is lost with H held.
        x.key_down("h")
        prompt = x.find_window("位入賞", 30)
        expect(prompt, "the game ends and the name prompt opens")
        # The window manager's focus change at its worst: the key's repeat comes up while
        # none of the program's windows has the keyboard (another program's has it),
        # and goes down in the prompt.
        other = subprocess.Popen(["xlogo"], env=x.env, stderr=subprocess.DEVNULL)
        try:
            elsewhere = x.find_window("^xlogo$", 10)
            expect(elsewhere, "the other program's window appears")
            x.focus(elsewhere)
            x.key_up("h")
            x.focus(prompt)
            x.key_down("h")
        finally:
            other.kill()
            other.wait()
        time.sleep(1.0)
        x.key_up("h")
        time.sleep(0.3)
        x.type("Kenji")
        time.sleep(0.3)
        x.key("Return")
        expect(wait_for(lambda: first_name(ranking) not in (b"", b"-"), 5), "the name is stored")
        expect(first_name(ranking) == b"Kenji",
               f"[{name}] the prompt stores the typed name, not the held key's: {first_name(ranking)!r}")
    finally:
        game.close()


def steps(program, shots):
    for wm in (False, True):
        notices(program, shots, wm)
        window_pause_ends_with_the_window(program, wm)
        help_fits(program, shots, wm)
        held_letter_does_not_type(program, wm)


if __name__ == "__main__":
    sys.exit(run_steps("notices and pauses", steps))
