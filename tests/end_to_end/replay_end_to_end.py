#!/usr/bin/env python3
"""Headless play, recordings and replays through the real program: two headless runs
on one seed and key script print the same JSON; a recorded headless game replays to
the identical final state; damaged replays are refused with their reason; headless
results reach only the ranking file named on the command line; and a game recorded
in the real window (on a private X server) replays headless to the same score.

    replay_end_to_end.py <vantir program>
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from x11session import XSession  # noqa: E402

RESULT = struct.Struct("<iiiiII")  # the result at the end of a replay file, before its checksum


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def vantir(program, *args, cwd, timeout=600):
    return subprocess.run([program, *args], cwd=cwd, timeout=timeout, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)


def one_result(run, what):
    expect(run.returncode == 0, f"{what}: status {run.returncode}: {run.stderr}")
    lines = run.stdout.splitlines()
    expect(len(lines) == 1, f"{what}: one JSON line expected, got {run.stdout!r}")
    return json.loads(lines[0])


def recorded_result(path):
    with open(path, "rb") as f:
        data = f.read()
    score, blocks, speed, chain, frames, end = RESULT.unpack(data[-4 - RESULT.size:-4])
    return {"score": score, "blocksBroken": blocks, "maxSpeed": speed, "maxChain": chain,
            "framesPlayed": frames, "endFrame": end or None}


def ranking_rows(path, points):
    with open(path, "wb") as f:
        for _ in range(10):
            f.write(struct.pack("<B20s3xiii4xd", 1, b"-", points, 0, 0, 46000.0))


def same_seed_and_keys_same_game(program, work):
    with open(os.path.join(work, "keys.txt"), "w") as f:
        f.write("# small steps under the ball\n1 left\n4 -\n200 right\n203 -\n400 up\n460 down\n520 -\n")
    args = ["--headless", "--seed", "3", "--keys", "keys.txt", "--frames", "2500"]
    first = vantir(program, *args, cwd=work)
    second = vantir(program, *args, cwd=work)
    a, b = one_result(first, "first run"), one_result(second, "second run")
    expect(first.stdout == second.stdout, f"two runs differ: {first.stdout!r} and {second.stdout!r}")
    expect(a["seed"] == 3 and 0 < a["framesPlayed"] <= 2500, f"unexpected run: {a}")
    expect(not os.path.exists(os.path.join(work, "Vantir.rnk")), "headless play wrote Vantir.rnk")
    print(f"ok: two headless runs agree: {first.stdout.strip()}")


def recorded_game_replays_identically(program, work):
    played = one_result(vantir(program, "--headless", "--autoplay", "--seed", "11", "--frames", "4000",
                               "--record", "auto.vrp", cwd=work), "recording")
    expect(recorded_result(os.path.join(work, "auto.vrp")) ==
           {k: v for k, v in played.items() if k != "seed"}, "the file's result is not the printed one")
    replayed = one_result(vantir(program, "--headless", "--replay", "auto.vrp", cwd=work), "replay")
    expect(replayed == played, f"the replay went another way: {replayed} against {played}")
    expect(not os.path.exists(os.path.join(work, "Vantir.rnk")), "a replay wrote Vantir.rnk")
    print(f"ok: a recorded game replays to {json.dumps(replayed)}")


def damaged_replays_are_refused(program, work):
    with open(os.path.join(work, "auto.vrp"), "rb") as f:
        good = f.read()
    flipped = bytearray(good)
    flipped[30] ^= 0x40
    other_version = bytearray(good)
    other_version[8] = 2
    other_version[-4:] = struct.pack("<I", zlib.crc32(other_version[:-4]))
    damaged_version = bytearray(good)
    damaged_version[8] = 65
    cases = [
        ("truncated", good[:len(good) - 3], "truncated replay file"),
        ("flipped", bytes(flipped), "damaged replay file (checksum mismatch)"),
        ("version", bytes(other_version), "replay format version 2 is not supported"),
        ("version_field", bytes(damaged_version), "damaged replay file (checksum mismatch)"),
        ("text", b"1 left\n", "not a replay file"),
    ]
    for name, data, message in cases:
        path = os.path.join(work, name + ".vrp")
        with open(path, "wb") as f:
            f.write(data)
        run = vantir(program, "--headless", "--replay", name + ".vrp", cwd=work, timeout=60)
        expect(run.returncode == 1, f"{name}: status {run.returncode}")
        expect(f"{name}.vrp: {message}" in run.stderr, f"{name}: unclear message {run.stderr!r}")
        expect(run.stdout == "", f"{name}: played anyway: {run.stdout!r}")
    expect(not os.path.exists(os.path.join(work, "Vantir.rnk")), "a refused replay wrote Vantir.rnk")
    print("ok: damaged replays are refused with their reason")


def headless_results_reach_only_the_named_ranking(program, work):
    ranking = os.path.join(work, "headless.rnk")
    ranking_rows(ranking, -1)  # every result places first
    result = one_result(vantir(program, "--headless", "--seed", "5", "--name", "テスト",
                               "--ranking", "headless.rnk", cwd=work), "ranked game")
    expect(result["endFrame"] is not None, f"the game did not end: {result}")
    with open(ranking, "rb") as f:
        row = f.read(48)
    name = row[1:1 + row[0]]
    points = struct.unpack("<i", row[24:28])[0]
    expect(name == "テスト".encode("cp932"), f"ranked under {name!r}")
    expect(points == result["score"], f"ranked {points} points for a score of {result['score']}")
    expect(not os.path.exists(os.path.join(work, "Vantir.rnk")), "headless play wrote Vantir.rnk")
    print(f"ok: a headless game over is ranked in headless.rnk only ({points} points)")


def window_game_replays_headless(program, work):
    # A table no result can enter, so the window asks for no name at the game's end.
    ranking_rows(os.path.join(work, "Vantir.rnk"), 2**31 - 1)
    x = XSession()
    game = None
    try:
        game = subprocess.Popen([program, "--record", "window.vrp", "--seed", "8", "--autoplay"], cwd=work,
                                env=x.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        window = x.find_window("^Vantir", timeout=20)
        expect(window is not None, "the game's window did not appear")
        # The recording is written when the game ends; a game still running after a
        # while is closed, and kept as far as it went.
        path = os.path.join(work, "window.vrp")
        end = time.time() + 60
        while time.time() < end and not os.path.exists(path) and game.poll() is None:
            time.sleep(0.5)
        x.focus(window)
        x.key("Escape")
        out, err = game.communicate(timeout=30)
        expect(game.returncode == 0, f"the window closed with status {game.returncode}: {err}")
    finally:
        if game is not None and game.poll() is None:
            game.kill()
        x.close()
    expect(os.path.exists(path), "the window wrote no recording")
    recorded = recorded_result(path)
    expect(recorded["framesPlayed"] > 0, f"the window recorded no frames: {recorded}")
    replayed = one_result(vantir(program, "--headless", "--replay", "window.vrp", cwd=work), "window replay")
    expect(replayed["score"] == recorded["score"] and
           {k: v for k, v in replayed.items() if k != "seed"} == recorded,
           f"the window's game {recorded} replayed headless as {replayed}")
    print(f"ok: a game played in the window replays headless: {json.dumps(replayed)}")


def main():
    program = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="vantir_replay_")
    try:
        same_seed_and_keys_same_game(program, work)
        recorded_game_replays_identically(program, work)
        damaged_replays_are_refused(program, work)
        headless_results_reach_only_the_named_ranking(program, work)
        window_game_replays_headless(program, work)
    except Failure as e:
        print(f"FAILED: {e}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
