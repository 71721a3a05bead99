#!/usr/bin/env python3
"""Plays the real game in its window on a private X server with --autoplay and
prints: the frame timer's frames per second, the process's share of a core while
playing, the X server's share of a core for our frames, the median and
99th-percentile processor time of one frame's work inside the process, the share of
frames that came more than 20 ms after the one before, the time from process start
to the first presented frame, and the peak resident memory.

    bench/game.py [--seconds N] [--rounds R] [--seed N] [--window-manager] PROGRAM [PROGRAM ...]

With several programs (say a build before a change and one after), each plays in a
server of its own, one after the other and in turn for R rounds (the order flips
every round), and the figures stand side by side: the median over the rounds. The
machine's load while measuring is reported too, since others' work disturbs
wall-time figures; the shares of a core are processor time over wall time. The server
runs no window manager unless --window-manager asks for one (twm). Every session plays
the same game (--seed, 1 unless given): the blocks' fall decides how much a frame draws.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from x11session import XSession  # noqa: E402

LATE_MS = 20


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def machine_busy_seconds():
    """Processor time of the whole machine (all cores), idle and waiting left out."""
    with open("/proc/stat") as f:
        values = [int(v) for v in f.readline().split()[1:]]
    idle = values[3] + values[4]
    return (sum(values[:8]) - idle) / os.sysconf("SC_CLK_TCK")


def wakeups(pid):
    """Times the process's threads went to sleep and were woken (voluntary context
    switches), summed over its threads."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def read_stats(path):
    stats = {}
    with open(path) as f:
        for line in f:
            key, *values = line.split()
            stats[key] = [float(v) for v in values]
    return stats


def late_share(presents, start, end):
    """Share of the frames presented between start and end that came more than LATE_MS
    after the frame before, and how many frames that was."""
    inside = [t for t in presents if start <= t <= end]
    gaps = [b - a for a, b in zip(inside, inside[1:])]
    if not gaps:
        return None, 0
    return sum(1 for g in gaps if g * 1000 > LATE_MS) / len(gaps), len(gaps)


def play(program, seconds, keep=None, window_manager=False, seed=1):
    """One session: the figures of one program playing for the given seconds. keep: a
    path to keep the program's own figures (--stats) at."""
    x = XSession(window_manager=window_manager)
    work = tempfile.mkdtemp(prefix="vantir_bench_")
    stats_file = os.path.join(work, "stats.txt")
    # Results never make this table: no name prompt interrupts the measurement.
    with open(os.path.join(work, "Vantir.rnk"), "wb") as f:
        for _ in range(10):
            f.write(struct.pack("<B20s3xiii4xd", 1, b"-", 2**31 - 1, 0, 0, 46000.0))
    env = dict(x.env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null", QT_QPA_PLATFORM="xcb")
    started = time.time()
    game = subprocess.Popen([program, "--autoplay", "--seed", str(seed), "--stats", stats_file], cwd=work,
                            env=env)
    try:
        window = x.find_window("^Vantir", 20)
        if not window:
            raise RuntimeError(f"{program}: the game's window did not appear")
        time.sleep(2)  # past start-up and the timer's first second
        load0 = os.getloadavg()[0]
        cpu0, server0, busy0, wall0 = (cpu_seconds(game.pid), cpu_seconds(x.server.pid),
                                       machine_busy_seconds(), time.time())
        woken0 = wakeups(game.pid)
        time.sleep(seconds)
        cpu1, server1, busy1, wall1 = (cpu_seconds(game.pid), cpu_seconds(x.server.pid),
                                       machine_busy_seconds(), time.time())
        woken1 = wakeups(game.pid)
        load1 = os.getloadavg()[0]
        peak = peak_rss_mb(game.pid)
        x.focus(window)
        x.key("Escape")
        status = game.wait(15)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        x.close()
    stats = read_stats(stats_file)
    if keep:
        shutil.copy(stats_file, keep)
    shutil.rmtree(work, ignore_errors=True)
    if status != 0:
        raise RuntimeError(f"{program}: the game ended with status {status}")
    wall = wall1 - wall0
    late, gaps = late_share(stats.get("present_realtime", []), wall0, wall1)
    game_cpu, server_cpu = cpu1 - cpu0, server1 - server0
    return {
        "fps_median": stats["timer_fps_median"][0],
        "fps_min": stats["timer_fps_min"][0],
        "cpu": 100 * game_cpu / wall,
        "server": 100 * server_cpu / wall,
        "work_median": stats["frame_cpu_ms_median"][0],
        "work_p99": stats["frame_cpu_ms_p99"][0],
        "wall_median": stats["frame_ms_median"][0],
        "wall_p99": stats["frame_ms_p99"][0],
        "late": None if late is None else 100 * late,
        "gaps": gaps,
        "wakeups": (woken1 - woken0) / gaps if gaps else None,
        "first_frame": 1000 * (stats["first_present_realtime"][0] - started),
        "peak": peak,
        "frames": stats["frames"][0],
        "others": (busy1 - busy0 - game_cpu - server_cpu) / wall,
        "load": (load0 + load1) / 2,
    }


ROWS = [
    # key, name, format, goal
    ("fps_median", "frames per second (timer, median)", "{:.0f}", "62 at Interval 16"),
    ("fps_min", "frames per second (timer, lowest)", "{:.0f}", ""),
    ("cpu", "process, share of a core while playing", "{:.2f} %", "<= 1.5 %"),
    ("server", "X server, share of a core for our frames", "{:.2f} %", "<= 1 %"),
    ("work_median", "frame work (processor time), median", "{:.3f} ms", "<= 0.15 ms"),
    ("work_p99", "frame work (processor time), 99th pct.", "{:.3f} ms", "<= 0.3 ms"),
    ("wall_median", "frame wall time with the vblank wait, median", "{:.3f} ms", ""),
    ("wall_p99", "frame wall time with the vblank wait, 99th", "{:.3f} ms", ""),
    ("late", f"frames later than {LATE_MS} ms after the one before", "{:.2f} %", "<= 1 %"),
    ("gaps", "frames judged for lateness", "{:.0f}", ""),
    ("wakeups", "wake-ups per frame (all threads)", "{:.1f}", ""),
    ("first_frame", "process start to first presented frame", "{:.0f} ms", "<= 300 ms"),
    ("peak", "peak resident memory", "{:.1f} MB", "<= 60 MB"),
    ("frames", "frames measured (whole run)", "{:.0f}", ""),
    ("others", "other work on the machine meanwhile", "{:.2f} cores", ""),
    ("load", "load average meanwhile", "{:.2f}", ""),
]


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("programs", nargs="+", metavar="PROGRAM")
    parser.add_argument("--seconds", type=float, default=60, help="measured play per session (60)")
    parser.add_argument("--rounds", type=int, default=1, help="sessions per program (1)")
    parser.add_argument("--keep", metavar="DIR", help="keep each session's --stats file in DIR")
    parser.add_argument("--window-manager", action="store_true", help="play under a window manager (twm)")
    parser.add_argument("--seed", type=int, default=1, help="the game's random seed (1)")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.programs]
    results = {p: [] for p in programs}
    for r in range(args.rounds):
        order = programs if r % 2 == 0 else list(reversed(programs))
        for program in order:
            keep = None
            if args.keep:
                os.makedirs(args.keep, exist_ok=True)
                keep = os.path.join(args.keep, f"stats-{programs.index(program) + 1}-round{r + 1}.txt")
            results[program].append(play(program, args.seconds, keep, args.window_manager, args.seed))

    names = [os.path.relpath(p) for p in programs]
    width = max(18, *(len(n) for n in names))
    if len(programs) > 1:
        for i, name in enumerate(names):
            print(f"[{i + 1}] {name}")
        header = "".join(f"{'[' + str(i + 1) + ']':>{width}}" for i in range(len(programs)))
        print(f"{'':50}{header}")
    print(f"{args.rounds} round(s) of {args.seconds:.0f} s of play per program" +
          (", medians over the rounds" if args.rounds > 1 else "") +
          (", under a window manager" if args.window_manager else ""))
    for key, name, fmt, goal in ROWS:
        cells = []
        for p in programs:
            v = median([r[key] for r in results[p]])
            cells.append("n/a" if v is None else fmt.format(v))
        row = "".join(f"{c:>{width}}" for c in cells)
        print(f"{name:50}{row}   {('goal ' + goal) if goal else ''}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except RuntimeError as e:
        print(e)
        sys.exit(1)
