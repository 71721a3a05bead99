#!/usr/bin/env python3
"""Plays the real game in its window on a private X server with --autoplay and
prints, from one run: the frame timer's frames per second, the process's CPU while
playing for 10 s, the median and 99th-percentile time of one frame's work inside
the process, the time from process start to the first presented frame, and the
peak resident memory.

    bench/game.py <vantir program>
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from x11session import XSession  # noqa: E402

PLAY_SECONDS = 10


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def main():
    program = os.path.abspath(sys.argv[1])
    x = XSession()
    work = tempfile.mkdtemp(prefix="vantir_bench_")
    stats_file = os.path.join(work, "stats.txt")
    # Results never make this table: no name prompt interrupts the measurement.
    with open(os.path.join(work, "Vantir.rnk"), "wb") as f:
        for _ in range(10):
            f.write(struct.pack("<B20s3xiii4xd", 1, b"-", 2**31 - 1, 0, 0, 46000.0))
    env = dict(x.env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null", QT_QPA_PLATFORM="xcb")
    started = time.time()
    game = subprocess.Popen([program, "--autoplay", "--stats", stats_file], cwd=work, env=env)
    try:
        window = x.find_window("^Vantir", 20)
        if not window:
            print("the game's window did not appear")
            return 1
        time.sleep(2)  # past start-up and the timer's first second
        cpu0, wall0 = cpu_seconds(game.pid), time.time()
        time.sleep(PLAY_SECONDS)
        cpu1, wall1 = cpu_seconds(game.pid), time.time()
        peak = peak_rss_mb(game.pid)
        x.focus(window)
        x.key("Escape")
        status = game.wait(15)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        x.close()
    stats = {}
    with open(stats_file) as f:
        for line in f:
            key, value = line.split()
            stats[key] = float(value)
    shutil.rmtree(work, ignore_errors=True)
    cpu_percent = 100 * (cpu1 - cpu0) / (wall1 - wall0)
    first_frame_ms = 1000 * (stats["first_present_realtime"] - started)
    rows = [
        ("frames per second (timer, median)", f"{stats['timer_fps_median']:.0f}", "62 at Interval 16"),
        ("frames per second (timer, lowest)", f"{stats['timer_fps_min']:.0f}", ""),
        (f"CPU over {PLAY_SECONDS} s of play", f"{cpu_percent:.1f} % of one core", "<= 3 %"),
        ("frame work (processor time), median", f"{stats['frame_cpu_ms_median']:.3f} ms", "<= 0.5 ms"),
        ("frame work (processor time), 99th pct.", f"{stats['frame_cpu_ms_p99']:.3f} ms", ""),
        ("frame wall time with the vblank wait, median", f"{stats['frame_ms_median']:.3f} ms", ""),
        ("frame wall time with the vblank wait, 99th", f"{stats['frame_ms_p99']:.3f} ms", ""),
        ("process start to first presented frame", f"{first_frame_ms:.0f} ms", "<= 300 ms"),
        ("peak resident memory", f"{peak:.1f} MB", "<= 60 MB"),
        ("frames measured", f"{stats['frames']:.0f}", ""),
    ]
    for name, value, goal in rows:
        print(f"{name:46} {value:>18}   {('goal ' + goal) if goal else ''}")
    if status != 0:
        print(f"the game ended with status {status}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
