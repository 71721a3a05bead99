#!/usr/bin/env python3
"""A game stops while another program has the keyboard, a paused game says so in
its caption, and the ヘルプ menu shows how to play and the version: the real program
on a private X server, with no window manager and under twm, driven through the X
server as a player drives it.

    pause_and_help.py <vantir program> <README.md> [<folder for screenshots>]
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

PADDLE_TOP_ROW = (0x80, 0x00, 0x00)  # picture p1, first row


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def rules_from_readme(path):
    """The 遊び方 text as the README's How to play holds it (an indented block)."""
    with open(path, encoding="utf-8") as f:
        section = f.read().split("\n## How to play\n", 1)[1].split("\n## ", 1)[0]
    block = re.search(r"\n\n((?:    .*\n|\n)+)", section).group(1)
    return "\n".join(line[4:] for line in block.rstrip("\n").split("\n"))


def geometry(x, window):
    """(left, top, width, height) of a window's own area on the screen, without the
    frame a window manager puts around it."""
    out = x.run("xwininfo", "-id", window, check=False)
    fields = [re.search(rf"{name}:\s+(-?\d+)", out) for name in
              ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    expect(all(fields), f"the window's geometry: {out!r}")
    return tuple(int(f.group(1)) for f in fields)


def menu_titles(image, box):
    """The horizontal centres of the menu bar's titles, left to right, found from the
    dark pixels of their text in the bar's rows."""
    left, top, width, _ = box
    columns = []
    for px in range(left, left + width):
        if any(sum(image.pixel(px, py)) < 250 for py in range(top + 3, top + 18)):
            columns.append(px)
    titles, start, last = [], None, None
    for px in columns:
        if start is None:
            start = last = px
        elif px - last > 10:
            titles.append((start + last) // 2)
            start = last = px
        else:
            last = px
    if start is not None:
        titles.append((start + last) // 2)
    return titles


class Game:
    def __init__(self, program, window_manager, shots, tag):
        self.x = XSession(window_manager=window_manager)
        self.work = tempfile.mkdtemp(prefix="vantir_pause_")
        self.shots, self.tag = shots, tag
        env = dict(self.x.env, QT_QPA_PLATFORM="xcb", SDL_AUDIODRIVER="dummy")
        env.pop("ASAN_OPTIONS", None)
        self.process = subprocess.Popen([program], cwd=self.work, env=env, stdout=subprocess.DEVNULL)
        self.other = None
        self.window = self.x.find_window("^Vantir$", 40)
        expect(self.window, "the main window titled Vantir appears")

    def shot(self, name=None):
        image = self.x.screenshot()
        if self.shots and name:
            os.makedirs(self.shots, exist_ok=True)
            image.save_png(os.path.join(self.shots, f"{name}_{self.tag}.png"))
        return image

    def title(self):
        return self.x.title(self.window)

    def field(self):
        """The game window's pixels (its menu bar and field), to compare over time."""
        left, top, width, height = geometry(self.x, self.window)
        return self.shot().region((left, top, left + width, top + height))

    def choose_help_item(self, downs):
        """Opens ヘルプ with the pointer and chooses its item after `downs` Down keys."""
        box = geometry(self.x, self.window)
        titles = menu_titles(self.shot(), box)
        # ゲーム, 設定, ランキング (with its shortcut F4 beside it), ヘルプ last.
        expect(len(titles) >= 4, f"the menu bar's titles, the last ヘルプ: {titles}")
        self.x.run("xdotool", "mousemove", str(titles[-1]), str(box[1] + 10), "click", "1")
        time.sleep(0.5)
        self.x.key(*["Down"] * downs, "Return")

    def close(self):
        for p in (self.other, self.process):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        self.x.close()
        shutil.rmtree(self.work, ignore_errors=True)


def stops_while_another_program_is_in_front(game):
    x = game.x
    x.focus(game.window)
    x.key("F1")
    expect(wait_for(lambda: game.shot().find(PADDLE_TOP_ROW), 5), "F1 starts a game")
    # Another program takes the keyboard.
    game.other = subprocess.Popen(["xlogo"], env=x.env, stderr=subprocess.DEVNULL)
    other = x.find_window("^xlogo$", 10)
    expect(other, "the other program's window appears")
    x.focus(other)
    expect(wait_for(lambda: game.title() == "Vantir [Pause]", 5),
           f"the caption says [Pause] while another program is in front: {game.title()!r}")
    # Blocks fall and the ball moves (or, lost, comes back) while a game runs: a window
    # whose pixels stay the same for 2 s runs no frames.
    before = game.field()
    time.sleep(2.0)
    after = game.field()
    game.shot("inactive")
    expect(before == after, "the game stands still while it is inactive: its window changed in 2 s")
    expect(game.process.poll() is None and not x.find_window("位入賞", 0.1), "the game did not play on to its end")
    # Back to the game: it plays on.
    x.focus(game.window)
    expect(wait_for(lambda: game.title() == "Vantir", 5), f"the caption is plain again: {game.title()!r}")
    expect(wait_for(lambda: game.field() != after, 3), "the game moves again")
    game.other.kill()
    game.other.wait()
    game.other = None


def f2_pause_says_so(game):
    x = game.x
    x.focus(game.window)
    x.key("F2")
    expect(wait_for(lambda: game.title() == "Vantir [Pause]", 5), f"F2 pauses with [Pause]: {game.title()!r}")
    before = game.field()
    time.sleep(0.5)
    expect(game.field() == before, "the paused game stands still")
    game.shot("f2_paused")
    x.key("F2")
    expect(wait_for(lambda: game.title() == "Vantir", 5), f"F2 again resumes: {game.title()!r}")


def help_menu(game, rules):
    x = game.x
    x.focus(game.window)
    game.choose_help_item(1)
    window = x.find_window("^遊び方$", 10)
    expect(window, "ヘルプ → 遊び方 opens its window")
    expect(game.title() == "Vantir [Pause]", f"the game is paused behind it: {game.title()!r}")
    time.sleep(0.5)
    game.shot("how_to_play")
    box = geometry(x, window)
    x.run("xdotool", "mousemove", str(box[0] + 60), str(box[1] + 60), "click", "1")
    x.key("ctrl+a", "ctrl+c")
    text = wait_for(lambda: "ルール" in x.clipboard() and x.clipboard(), 3)
    expect(text and text.strip() == rules.strip(), f"the window shows the README's rules: {text!r}")
    x.key("Escape")
    expect(wait_for(lambda: not x.find_window("^遊び方$", 0.2), 5), "Esc closes it")

    x.focus(game.window)
    game.choose_help_item(2)
    about = x.find_window("^バージョン情報$", 10)
    expect(about, "ヘルプ → バージョン情報 opens a box")
    time.sleep(0.5)
    game.shot("about")
    x.key("Return")
    expect(wait_for(lambda: not x.find_window("^バージョン情報$", 0.2), 5), "Return closes it")


def main():
    program = os.path.abspath(sys.argv[1])
    rules = rules_from_readme(sys.argv[2])
    shots = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    for window_manager, tag in ((False, "no_wm"), (True, "twm")):
        game = Game(program, window_manager, shots, tag)
        try:
            stops_while_another_program_is_in_front(game)
            f2_pause_says_so(game)
            help_menu(game, rules)
            x = game.x
            x.focus(game.window)
            x.key("Escape")
            expect(game.process.wait(10) == 0, "Esc ends the program")
            print(f"ok ({tag}): no frames while inactive, [Pause] on F2, the help menu's windows")
        except (Failure, subprocess.TimeoutExpired) as f:
            print(f"pause and help ({tag}) FAILED: {f}")
            return 1
        finally:
            game.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
