#!/usr/bin/env python3
"""A running game stops when it is sent SIGTERM, as a desktop's logout or `kill` sends
it, with its sound device open (SDL's disk driver) and a game in play.

    stop_on_signal.py <vantir program>
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from x11session import XSession  # noqa: E402


def main():
    program = os.path.abspath(sys.argv[1])
    x = XSession(window_manager=False)
    work = tempfile.mkdtemp(prefix="vantir_signal_")
    game = None
    try:
        env = dict(x.env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(work, "audio.raw"),
                   QT_QPA_PLATFORM="xcb")
        env.pop("ASAN_OPTIONS", None)
        game = subprocess.Popen([program, "--autoplay"], cwd=work, env=env)
        if not x.find_window("^Vantir$", 20):
            print("FAILED: the main window titled Vantir did not appear")
            return 1
        game.send_signal(signal.SIGTERM)
        try:
            status = game.wait(10)
        except subprocess.TimeoutExpired:
            print("FAILED: the game went on running after SIGTERM")
            return 1
        print(f"the game stopped on SIGTERM (status {status})")
        return 0
    finally:
        if game and game.poll() is None:
            game.kill()
            game.wait()
        x.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
