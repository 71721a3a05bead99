#!/usr/bin/env python3
"""The game as a player meets it: the real program in its window on a private X
server, played through the keyboard. F1 starts a game, Left moves the paddle (read
back from the screen), the ball bounces off the paddle with its sound (captured
through SDL's disk audio driver), the game ends, the name typed into the prompt
lands in Vantir.rnk, F4 lists it in the ranking window, Esc closes that, and Esc
ends the program with status 0.

    game_end_to_end.py <vantir program> [<folder for screenshots>]
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from x11session import XSession, wait_for  # noqa: E402

PADDLE_TOP_ROW = (0x80, 0x00, 0x00)  # picture p1, first row
BALL_TOP_ROW = (0xFF, 0xFF, 0x00)    # picture ball, first row
RECORD = 48


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def seed_ranking(path):
    """Ten rows below any result, so that the game asks for a name."""
    with open(path, "wb") as f:
        for _ in range(10):
            f.write(struct.pack("<B20s3xiii4xd", 1, b"-", -1, 0, 0, 46000.0))


def names(path):
    """The names of the ranking's rows, best first."""
    with open(path, "rb") as f:
        data = f.read()
    rows = [data[at:at + RECORD] for at in range(0, len(data) - RECORD + 1, RECORD)]
    return [row[1:1 + min(row[0], 20)] for row in rows]


def audio_peak(path, start):
    """The largest 16-bit sample magnitude in the captured audio after byte `start`."""
    if not os.path.exists(path):
        return 0
    with open(path, "rb") as f:
        f.seek(start)
        data = f.read()
    data = data[:len(data) // 2 * 2]
    if not data:
        return 0
    samples = struct.unpack(f"<{len(data) // 2}h", data)
    return max(abs(s) for s in samples)


def window_icon_sizes(x, window):
    """The sizes of the icon images the window offers the window manager."""
    # A format of our own: plain numbers rather than xprop's drawing of the icon.
    out = x.run("xprop", "-len", "100000000", "-id", window, "-f", "_NET_WM_ICON", "32c", " = $0+",
                "_NET_WM_ICON", check=False)
    values = [int(v) for v in out.partition("=")[2].replace(",", " ").split()]
    sizes, at = set(), 0
    while at + 2 <= len(values):
        width, height = values[at], values[at + 1]
        if width == height:
            sizes.add(width)
        at += 2 + width * height
    return sizes


def main():
    program = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    # No window manager: nobody but the program gives its windows the keyboard.
    x = XSession(window_manager=False)
    work = tempfile.mkdtemp(prefix="vantir_play_")
    game = None
    try:
        ranking = os.path.join(work, "Vantir.rnk")
        seed_ranking(ranking)
        audio = os.path.join(work, "audio.raw")
        env = dict(x.env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio, QT_QPA_PLATFORM="xcb")
        env.pop("ASAN_OPTIONS", None)
        game = subprocess.Popen([program], cwd=work, env=env)

        def shot(name=None):
            image = x.screenshot()
            if shots and name:
                os.makedirs(shots, exist_ok=True)
                image.save_png(os.path.join(shots, name + ".png"))
            return image

        window = x.find_window("^Vantir$", 40)
        expect(window, "the main window titled Vantir appears")
        expect({16, 32, 48, 256} <= window_icon_sizes(x, window),
               "the window carries the program's icon in the theme's sizes")
        x.focus(window)

        # F1 starts a game: the paddle shows at the bottom.
        x.key("F1")
        start = wait_for(lambda: shot().find(PADDLE_TOP_ROW), 5)
        expect(start, "F1 starts a game and the paddle is drawn")
        shot("started")

        # Left moves the paddle: held until it has moved, however slowly the machine runs.
        x.key_down("Left")
        moved = wait_for(lambda: (lambda at: at and at[0] < start[0] - 10 and at)(shot().find(PADDLE_TOP_ROW)), 10)
        x.key_up("Left")
        expect(moved and moved[1] == start[1], f"Left moves the paddle to the left: {start} then {moved}")

        def prompt_open():
            """The name prompt's window when it is open now."""
            found = x.run("xdotool", "search", "--onlyvisible", "--name", "位入賞", check=False).split()
            return found[-1] if found else None

        def has_keyboard(w):
            return wait_for(lambda: x.run("xdotool", "getwindowfocus", check=False).strip() == w, 5)

        # Safety nets only: every loop below ends on what it looks for, and the game
        # always ends (the blocks come down).
        def give_up_at():
            return time.time() + 90

        def tap(key, seconds):
            x.key_down(key)
            time.sleep(seconds)
            x.key_up(key)

        # Under the ball until it comes down onto the paddle and goes up. The paddle is
        # steered from screenshots, which a busy machine makes slowly: a ball that is
        # lost all the same ends that game (its prompt is cancelled) and F1 starts the
        # next one, until one bounce is seen.
        audio_before = os.path.getsize(audio) if os.path.exists(audio) else 0
        bounced = False
        for attempt in range(6):
            lowest = 0
            lost = None
            last = None
            deadline = give_up_at()
            while not bounced and not lost:
                expect(time.time() < deadline, "the game neither bounces the ball nor ends")
                image = shot()
                ball, paddle = image.find(BALL_TOP_ROW), image.find(PADDLE_TOP_ROW)
                # A ball gone, below the paddle or standing still: the game may have ended.
                if not ball or not paddle or ball[1] > paddle[1] or ball == last:
                    lost = prompt_open()
                    last = ball
                    continue
                last = ball
                lowest = max(lowest, ball[1])
                bounced = lowest > start[1] - 60 and ball[1] < lowest - 15
                offset = (ball[0] + 4) - (paddle[0] + 32)  # centre of the ball's top row, of the paddle
                if abs(offset) > 8:
                    # The paddle moves 300 pixels a second at full speed.
                    tap("Right" if offset > 0 else "Left", min(abs(offset) / 300, 0.2))
            if bounced:
                break
            shot(f"lost{attempt}")
            expect(has_keyboard(lost), "the name prompt takes the keyboard")
            x.key("Escape")
            expect(wait_for(lambda: not prompt_open(), 5), "Esc cancels the name prompt")
            x.focus(window)
            x.key("F1")
            expect(wait_for(lambda: shot().find(PADDLE_TOP_ROW), 5), "F1 starts the next game")
        shot("bounced")
        expect(bounced, "the ball comes down to the paddle and goes up again")
        peak = wait_for(lambda: audio_peak(audio, audio_before) > 8000 and audio_peak(audio, audio_before), 3)
        expect(peak, "the bounce is heard: a loud sound in the captured audio")

        # Away from the ball: the game ends and asks for a name. The paddle's key is
        # tapped, never held: a held key would repeat into the prompt as it opens.
        prompt = None
        tapped_prompt = False
        deadline = give_up_at()
        while not prompt and time.time() < deadline:
            prompt = prompt_open()
            image = shot()
            ball, paddle = image.find(BALL_TOP_ROW), image.find(PADDLE_TOP_ROW)
            if prompt or not ball or not paddle or ball[1] >= paddle[1] - 20:
                continue
            offset = (ball[0] + 4) - (paddle[0] + 32)
            if abs(offset) < 60:
                tap("Right" if paddle[0] < 128 else "Left", 0.15)
                # Open already: the key may have gone down in the prompt, not the game.
                tapped_prompt = bool(prompt_open())
        expect(prompt, "the game ends and the name prompt opens")
        expect(has_keyboard(prompt), "the name prompt takes the keyboard")
        caption = x.title(prompt)
        expect(caption.endswith("位入賞") and caption[:-3].isdigit(), f"the prompt names the place: {caption!r}")
        place = int(caption[:-3])
        shot("prompt")
        if tapped_prompt:
            # The game ended as the paddle's key went down: the key moved the prompt's
            # cursor, as it would for a player. The offered name is selected again.
            x.key("End", "shift+Home")
        # Typed straight away: the prompt has the keyboard and its default is selected.
        x.type("Tester")
        x.key("Return")
        expect(wait_for(lambda: names(ranking)[place - 1:place] == [b"Tester"], 5),
               f"Vantir.rnk holds the name in place {place}: {names(ranking)!r}")
        game_over = wait_for(lambda: shot().find(BALL_TOP_ROW) is not None, 3)
        shot("game_over")
        expect(game_over, "the game-over screen shows its yellow title")

        # F4 lists the ranking with that line.
        x.focus(window)
        x.key("F4")
        listing = x.find_window("ランキング", 5)
        expect(listing, "F4 opens the ranking window")
        time.sleep(0.3)
        shot("ranking")
        x.focus(listing)
        x.run("xdotool", "mousemove", "--window", listing, "60", "60", "click", "1")
        x.key("ctrl+a", "ctrl+c")
        text = wait_for(lambda: "Tester" in x.clipboard() and x.clipboard(), 3)
        expect(text and any(line.startswith(f"{place:2d}位:") and "Tester" in line for line in text.splitlines()),
               f"the ranking window lists the new place {place}: {text!r}")
        x.key("Escape")
        expect(wait_for(lambda: not x.find_window("ランキング", 0.2), 5), "Esc closes the ranking window")

        # Esc ends the program.
        x.focus(window)
        x.key("Escape")
        try:
            status = game.wait(10)
        except subprocess.TimeoutExpired:
            status = None
        expect(status == 0, f"Esc ends the program with status 0 (got {status})")
        print("end to end: all steps passed")
        return 0
    except Failure as f:
        print("end to end FAILED:", f)
        return 1
    finally:
        if game and game.poll() is None:
            game.kill()
            game.wait()
        x.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
