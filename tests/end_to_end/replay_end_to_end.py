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
import resource
import shutil
import signal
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


# Checked once, hit by hit, against the rules: five blocks, each broken at its first
# hit (no hit points) with the power decayed to 0 and the chain 1, so each scores only
# its speed points: 50, 53, 56, 59 (5.91) and 62 (6.23), 280 in all; every block adds
# its fall speed to the ball (5, 5.3, ... 6.56, the largest speed: 66); the paddle
# ends each chain; frame 1513 ends the game when a falling block meets the paddle.
PINNED = ('{"seed":42,"score":280,"blocksBroken":5,"maxSpeed":66,"maxChain":1,'
          '"framesPlayed":1513,"endFrame":1513}')


def a_known_game_ends_as_it_always_has(program, work):
    run = vantir(program, "--headless", "--seed", "42", "--autoplay", cwd=work)
    one_result(run, "pinned game")
    expect(run.stdout.strip() == PINNED, f"seed 42 with autoplay now ends as {run.stdout.strip()}, not {PINNED}")
    print(f"ok: the pinned game ends as before: {PINNED}")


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


def fifos_and_pipes(program, work):
    # A FIFO nobody writes is refused after a bounded wait, headless and before the
    # window opens (no X server is needed to be refused).
    fifo = os.path.join(work, "fifo")
    os.mkfifo(fifo)
    cases = [(["--headless", "--keys", "fifo"], None, "fifo: cannot read the key script"),
             (["--replay", "fifo"], dict(os.environ, DISPLAY=":nowhere"), "fifo: cannot read the replay file")]
    for args, env, message in cases:
        try:
            run = subprocess.run([program, *args], cwd=work, env=env, timeout=60, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True)
        except subprocess.TimeoutExpired:
            raise Failure(f"{args}: still waiting on a FIFO nobody writes after 60 s")
        expect(run.returncode == 1, f"{args}: status {run.returncode}: {run.stderr}")
        expect(f"{message} (nothing was written to it within 5 seconds)" in run.stderr,
               f"{args}: unclear message {run.stderr!r}")
    # A pipe with a writer, as the shell hands over `--keys <(...)`.
    read_end, write_end = os.pipe()
    os.write(write_end, b"1 left\n30 -\n")
    os.close(write_end)
    try:
        run = subprocess.run([program, "--headless", "--seed", "3", "--frames", "40", "--keys", f"/dev/fd/{read_end}"],
                             cwd=work, pass_fds=[read_end], timeout=60, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    finally:
        os.close(read_end)
    one_result(run, "keys from a pipe")
    print("ok: a FIFO without a writer is refused in time; a pipe with one is read")


def unwritable_targets_are_refused_before_play(program, work):
    os.mkdir(os.path.join(work, "folder"))
    cases = [
        (["--headless", "--autoplay", "--record", "nodir/x.vrp"], None,
         "cannot save the recording to nodir/x.vrp: its folder does not exist"),
        (["--headless", "--autoplay", "--ranking", "folder"], None, "cannot save the ranking to folder: it is a folder"),
        (["--headless", "--autoplay", "--ranking", "/dev/full"], None,
         "cannot save the ranking to /dev/full: it is not a regular file"),
        # In the window, before it opens.
        (["--record", "nodir/x.vrp"], dict(os.environ, DISPLAY=":nowhere"),
         "cannot save the recording to nodir/x.vrp: its folder does not exist"),
    ]
    for args, env, message in cases:
        run = subprocess.run([program, *args], cwd=work, env=env, timeout=60, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        expect(run.returncode == 1, f"{args}: status {run.returncode}: {run.stderr}")
        expect(f"vantir: {message}\n" in run.stderr, f"{args}: unclear message {run.stderr!r}")
        expect(run.stdout == "", f"{args}: played anyway: {run.stdout!r}")
    print("ok: targets that cannot be written are refused before a game is played")


def limit_file_size(limit):
    """Runs in the child: files it writes stop at `limit` bytes, and a write beyond
    fails (EFBIG) instead of ending the process."""
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    return apply


def a_save_failing_at_the_end_follows_the_result(program, work):
    path = os.path.join(work, "kept.vrp")
    with open(path, "wb") as f:
        f.write(b"an older recording")
    run = subprocess.run([program, "--headless", "--seed", "42", "--autoplay", "--frames", "60", "--record", "kept.vrp"],
                         cwd=work,
                         timeout=300, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                         preexec_fn=limit_file_size(16))
    expect(run.returncode == 1, f"status {run.returncode}: {run.stderr}")
    result = json.loads(run.stdout.splitlines()[0]) if run.stdout else None
    expect(result is not None and result["seed"] == 42, f"no result printed: {run.stdout!r}")
    expect("vantir: the recording was not saved to kept.vrp: File too large\n" in run.stderr,
           f"unclear message {run.stderr!r}")
    with open(path, "rb") as f:
        expect(f.read() == b"an older recording", "the older recording was lost")
    expect([n for n in os.listdir(work) if ".saving-" in n] == [], "a half-written file was left behind")

    # In the window: a game left in the middle, whose recording cannot be saved at exit.
    x = XSession()
    game = None
    try:
        game = subprocess.Popen([program, "--record", "window_full.vrp", "--seed", "8", "--autoplay"], cwd=work,
                                env=x.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                preexec_fn=limit_file_size(16))
        window = x.find_window("^Vantir", timeout=20)
        expect(window is not None, "the game's window did not appear")
        # Esc ends the program; a box about a game that ended meanwhile takes one more.
        for _ in range(5):
            x.focus(window)
            x.key("Escape")
            try:
                game.wait(5)
                break
            except subprocess.TimeoutExpired:
                pass
        out, err = game.communicate(timeout=30)
    finally:
        if game is not None and game.poll() is None:
            game.kill()
        x.close()
    expect(game.returncode == 1, f"the window closed with status {game.returncode}: {err}")
    expect("vantir: the recording was not saved to window_full.vrp: File too large\n" in err,
           f"unclear message {err!r}")
    print("ok: a save failing at the end is told after the result, status 1, the old file kept")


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
        a_known_game_ends_as_it_always_has(program, work)
        recorded_game_replays_identically(program, work)
        damaged_replays_are_refused(program, work)
        headless_results_reach_only_the_named_ranking(program, work)
        fifos_and_pipes(program, work)
        unwritable_targets_are_refused_before_play(program, work)
        a_save_failing_at_the_end_follows_the_result(program, work)
        window_game_replays_headless(program, work)
    except Failure as e:
        print(f"FAILED: {e}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
