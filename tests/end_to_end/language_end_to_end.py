#!/usr/bin/env python3
"""The game in English and in Japanese through the real program. Headless, both play
the same game from the same seed to the same result, write the same recording and
ranking bytes, and a game recorded in one language replays in the other. In the
window (on a private X server) with --lang en, the name prompt and the ranking window
speak English, and the default name confirmed as shown ("Anonymous") is stored as 匿名
in code page 932, as in Japanese.

    language_end_to_end.py <vantir program> [<folder for screenshots>]

With a folder for screenshots the window is also played in Japanese, for comparison.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from x11session import XSession, wait_for  # noqa: E402

SEED = "2"  # a game without keys that ends in about 1700 frames, placing in any ranking
ANONYMOUS_CP932 = "匿名".encode("cp932")


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def seed_ranking(path):
    """Ten rows below any result, so that a game asks for a name."""
    with open(path, "wb") as f:
        for _ in range(10):
            f.write(struct.pack("<B20s3xiii4xd", 1, b"-", -1, 0, 0, 46000.0))


def first_name(path):
    data = read(path) if os.path.exists(path) else b""
    return data[1:1 + min(data[0], 20)] if data else b""


def headless_games_are_the_same(program, work, env):
    def run(*args):
        return subprocess.run([program, "--headless", *args], cwd=work, env=env, timeout=600,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    results = {}
    keys = os.path.join(work, "no_keys.txt")
    with open(keys, "w") as f:
        f.write("1 -\n")
    for lang in ("ja", "en"):
        ranking = os.path.join(work, f"{lang}.rnk")
        seed_ranking(ranking)
        played = run("--lang", lang, "--seed", SEED, "--keys", keys, "--record", f"{lang}.vrp", "--ranking", ranking)
        expect(played.returncode == 0, f"{lang}: status {played.returncode}: {played.stderr}")
        results[lang] = json.loads(played.stdout)
    expect(results["ja"] == results["en"], f"the same game in both languages: {results}")
    expect(read(os.path.join(work, "ja.vrp")) == read(os.path.join(work, "en.vrp")),
           "the recordings are the same bytes")
    expect(read(os.path.join(work, "ja.rnk")) == read(os.path.join(work, "en.rnk")),
           "the rankings are the same bytes")
    expect(first_name(os.path.join(work, "en.rnk")) == ANONYMOUS_CP932, "the default name is stored as 匿名")
    for recorded, lang in (("en", "ja"), ("ja", "en")):
        replayed = run("--lang", lang, "--replay", f"{recorded}.vrp")
        expect(replayed.returncode == 0 and json.loads(replayed.stdout) == results[recorded],
               f"recorded in {recorded}, replayed in {lang}: {replayed.returncode} {replayed.stdout} {replayed.stderr}")


def window_speaks(program, x, work, env, lang, shots):
    """Plays to the name prompt and lists the ranking; returns the ranking's lines."""
    words = {"en": {"prompt": "^Rank 1!$", "ranking": "^Ranking$"},
             "ja": {"prompt": "^1位入賞$", "ranking": "^ランキング$"}}[lang]
    folder = os.path.join(work, lang)
    os.makedirs(folder)
    ranking = os.path.join(folder, "Vantir.rnk")
    seed_ranking(ranking)

    def shot(name):
        image = x.screenshot()
        if shots:
            os.makedirs(shots, exist_ok=True)
            image.save_png(os.path.join(shots, f"{lang}-{name}.png"))

    game = subprocess.Popen([program, "--lang", lang, "--seed", SEED], cwd=folder, env=env)
    try:
        window = x.find_window("^Vantir", 40)
        expect(window, "the main window appears")
        # F1 and no keys after it: the game ends by itself and places.
        x.focus(window)
        x.key("F1")
        time.sleep(8)
        shot("playing")
        prompt = x.find_window(words["prompt"], 90)
        expect(prompt, f"the name prompt opens, titled {words['prompt']}")
        time.sleep(0.5)
        shot("prompt")
        # The offered name is selected: copied, it is the default as shown.
        x.focus(prompt)
        x.key("ctrl+c")
        offered = wait_for(lambda: x.clipboard().strip(), 3)
        expect(offered == {"en": "Anonymous", "ja": "匿名"}[lang], f"the offered name: {offered!r}")
        x.key("Return")
        expect(wait_for(lambda: first_name(ranking) == ANONYMOUS_CP932, 5),
               f"the default is stored as 匿名: {first_name(ranking)!r}")
        time.sleep(0.5)
        shot("game_over")
        x.focus(window)
        x.key("F4")
        listing = x.find_window(words["ranking"], 5)
        expect(listing, f"F4 opens the ranking window, titled {words['ranking']}")
        time.sleep(0.3)
        shot("ranking")
        x.focus(listing)
        x.run("xdotool", "mousemove", "--window", listing, "60", "60", "click", "1")
        x.key("ctrl+a", "ctrl+c")
        text = wait_for(lambda: "2" in x.clipboard() and x.clipboard(), 3) or ""
        x.key("Escape")
        x.focus(window)
        x.key("Escape")
        expect(game.wait(10) == 0, "Esc ends the program with status 0")
        return text.splitlines()
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def main():
    program = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    work = tempfile.mkdtemp(prefix="vantir_lang_")
    x = None
    try:
        # The kept choice of the menu is not the test's: a settings folder of its own.
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
        env.pop("VANTIR_LANG", None)
        headless_games_are_the_same(program, work, env)

        x = XSession(window_manager=False)
        env = dict(x.env, XDG_CONFIG_HOME=os.path.join(work, "config"), SDL_AUDIODRIVER="dummy",
                   QT_QPA_PLATFORM="xcb")
        env.pop("VANTIR_LANG", None)
        env.pop("ASAN_OPTIONS", None)
        lines = window_speaks(program, x, work, env, "en", shots)
        expect(lines and lines[0].startswith("Rank ") and "Name" in lines[0] and lines[0].endswith("Date"),
               f"the ranking's header in English: {lines[:1]!r}")
        expect(any(line.startswith("  1. ") and "Anonymous," in line for line in lines),
               f"the first place in English, with the default name as shown: {lines!r}")
        expect(len({len(line.encode('cp932')) - len(line.split(',')[-1].encode('cp932')) for line in lines[1:]}) == 1,
               f"the rows' columns line up: {lines!r}")
        if shots:
            window_speaks(program, x, work, env, "ja", shots)
        print("language end to end: all steps passed")
        return 0
    except Failure as f:
        print("language end to end FAILED:", f)
        return 1
    finally:
        if x:
            x.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
