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


def first_name(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < RECORD:
        return b""
    return data[1:1 + min(data[0], 20)]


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

        # Left moves the paddle.
        x.key_down("Left")
        time.sleep(0.25)
        x.key_up("Left")
        time.sleep(0.1)
        moved = shot().find(PADDLE_TOP_ROW)
        expect(moved and moved[0] < start[0] - 10 and moved[1] == start[1],
               f"Left moves the paddle to the left: {start} then {moved}")

        # Under the ball, tap by tap, until it comes down onto the paddle and goes up.
        audio_before = os.path.getsize(audio) if os.path.exists(audio) else 0
        lowest = 0
        bounced = False
        end = time.time() + 25
        while time.time() < end and not bounced:
            image = shot()
            ball, paddle = image.find(BALL_TOP_ROW), image.find(PADDLE_TOP_ROW)
            if not ball or not paddle:
                continue
            lowest = max(lowest, ball[1])
            bounced = lowest > start[1] - 60 and ball[1] < lowest - 15
            offset = (ball[0] + 4) - (paddle[0] + 32)  # centre of the ball's top row, of the paddle
            if abs(offset) > 8:
                key = "Right" if offset > 0 else "Left"
                x.key_down(key)
                time.sleep(0.03)
                x.key_up(key)
        shot("bounced")
        expect(bounced, "the ball comes down to the paddle and goes up again")
        peak = wait_for(lambda: audio_peak(audio, audio_before) > 8000 and audio_peak(audio, audio_before), 3)
        expect(peak, "the bounce is heard: a loud sound in the captured audio")

        # Away from the ball: the game ends and asks for a name. The paddle's key is
        # tapped, never held: a held key would repeat into the prompt as it opens.
        prompt = None
        end = time.time() + 30
        while time.time() < end and not prompt:
            prompt = x.find_window("位入賞", 0.05)
            image = shot()
            ball, paddle = image.find(BALL_TOP_ROW), image.find(PADDLE_TOP_ROW)
            if prompt or not ball or not paddle or ball[1] >= paddle[1] - 20:
                continue
            offset = (ball[0] + 4) - (paddle[0] + 32)
            if abs(offset) < 60:
                key = "Right" if paddle[0] < 128 else "Left"
                x.key_down(key)
                time.sleep(0.15)
                x.key_up(key)
        expect(prompt, "the game ends and the name prompt opens")
        time.sleep(0.5)
        shot("prompt")
        # Typed straight away: the prompt has the keyboard and its default is selected.
        x.type("Tester")
        x.key("Return")
        expect(wait_for(lambda: first_name(ranking) == b"Tester", 5),
               f"Vantir.rnk holds the name: {first_name(ranking)!r}")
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
        expect(text and any(line.startswith(" 1位:") and "Tester" in line for line in text.splitlines()),
               f"the ranking window lists the new first place: {text!r}")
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
