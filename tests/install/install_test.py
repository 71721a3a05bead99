#!/usr/bin/env python3
"""The library as a programmer outside this tree gets it: the package build is
installed into a temporary prefix with its guide, examples and reference; the
installed documents read right there (documents.py); the installed examples are
configured against that prefix alone with CMake and built,
and each runs headless; a mistake in a stored form fails the examples' build, naming
it; one is built again with pkg-config and a bare compiler command; and a
program of its own (outside_program.py) is built both ways.

    install_test.py <package build folder> <examples folder>
    install_test.py --run <folder of built examples>    (only run them)
"""
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

import documents
import outside_program


def run(*args, **kwargs):
    print("+", " ".join(str(a) for a in args), flush=True)
    return subprocess.run([str(a) for a in args], check=True, text=True,
                          capture_output=kwargs.pop("capture", False), **kwargs)


def os2_bitmap(path, width, height):
    """A 24-bit picture with the old 12-byte header; pixel (x, y) encodes x and y."""
    row = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(height)):
        line = bytearray()
        for x in range(width):
            line += bytes((x * 9 & 0xFF, y * 7 & 0xFF, 0x80))
        pixels += line + bytes(row - len(line))
    header = struct.pack("<IHHHH", 12, width, height, 1, 24)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + 12 + len(pixels), 0, 0, 14 + 12))
        f.write(header + pixels)
    return bytes(pixels)


def check_examples(bin_dir, work):
    sprites = run(os.path.join(bin_dir, "example_sprites"), "--headless", "--frames", "120", capture=True)
    print(sprites.stdout, end="")
    assert sprites.stdout.startswith("frames 120:"), sprites.stdout
    assert "from (148, 200) to" in sprites.stdout and "to (148, 200)" not in sprites.stdout, \
        "the scripted keys and gamepad did not move the ship"

    sound = run(os.path.join(bin_dir, "example_sound"), "--headless", "--frames", "120", capture=True)
    print(sound.stdout, end="")
    loudest = int(sound.stdout.rsplit(" ", 1)[1])
    assert "6 chimes played" in sound.stdout and loudest > 1000, "the chimes were not heard"

    # The game: enemies shot down, the same score from the same run.
    scores = [run(os.path.join(bin_dir, "example_scroller"), "--headless", "--frames", "900",
                  capture=True).stdout for _ in range(2)]
    print(scores[0], end="")
    assert scores[0] == scores[1], scores
    assert scores[0].startswith("frames 900: score ") and int(scores[0].split()[-1]) > 0, scores[0]

    source, saved = os.path.join(work, "old.bmp"), os.path.join(work, "saved.bmp")
    pixels = os2_bitmap(source, 13, 5)
    bitmap = run(os.path.join(bin_dir, "example_bitmap"), source, saved, "--headless", "--frames", "10",
                 capture=True)
    print(bitmap.stdout, end="")
    with open(saved, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    size, width, height, _, bits = struct.unpack_from("<IiiHH", data, 14)
    assert (size, width, height, bits) == (40, 13, 5, 24), (size, width, height, bits)
    assert data[offset:] == pixels, "the saved pixels differ from those read"


def check_form_mistakes(source, build_dir):
    """A misspelt property in a stored form, of the form itself or of one of its
    components: the build fails, naming the form, the line and the property."""
    form = os.path.join(source, "sprites.form")
    with open(form) as f:
        text = f.read()
    lines = text.splitlines()
    for right, wrong in (("ClientWidth = 320", "ClientWidht = 320"), ("Interval = 16", "Intervall = 16")):
        line = next(i + 1 for i, l in enumerate(lines) if l.strip() == right)
        with open(form, "w") as f:
            f.write(text.replace(right, wrong, 1))
        result = subprocess.run(["cmake", "--build", build_dir, "--target", "example_sprites"],
                                text=True, capture_output=True)
        out = result.stdout + result.stderr
        assert result.returncode != 0, f"{wrong}: the build passed"
        named = [l for l in out.splitlines() if "sprites.form" in l and wrong.split()[0] in l]
        assert named and re.search(rf"\b{line}\b", named[0]), out
    with open(form, "w") as f:
        f.write(text)


def check_launcher(prefix, work):
    """The menu's launcher starts the game in the player's data folder, made when
    missing: a game recorded under a relative name lands there."""
    launcher = os.path.join(prefix, "games", "vantir-desktop")
    home = os.path.join(work, "home")
    os.makedirs(home)
    cases = [({}, os.path.join(home, ".local", "share", "vantir")),
             ({"XDG_DATA_HOME": os.path.join(work, "data")}, os.path.join(work, "data", "vantir")),
             ({"XDG_DATA_HOME": "relative"}, os.path.join(home, ".local", "share", "vantir"))]
    for extra, folder in cases:
        env = {k: v for k, v in os.environ.items() if k != "XDG_DATA_HOME"}
        env.update(HOME=home, **extra)
        run(launcher, "--headless", "--seed", "1", "--autoplay", "--frames", "5",
            "--record", "game.vrp", env=env, cwd=work, capture=True)
        recorded = os.path.join(folder, "game.vrp")
        assert os.path.isfile(recorded), f"{extra}: no {recorded}"
        os.remove(recorded)


def main():
    if sys.argv[1] == "--run":
        # The examples speak the locale's language; they work in either.
        for lang in ("ja_JP.UTF-8", "C.UTF-8"):
            for name in ("LC_ALL", "LC_MESSAGES"):
                os.environ.pop(name, None)
            os.environ["LANG"] = lang
            with tempfile.TemporaryDirectory(prefix="vantir-examples-") as work:
                check_examples(sys.argv[2], work)
        return
    build, examples = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="vantir-install-") as work:
        prefix = os.path.join(work, "prefix")
        run("cmake", "--install", build, "--prefix", prefix)
        # The build was made for /usr: in this prefix the loader is told where the
        # shared library is, as for any library installed off its path.
        os.environ["LD_LIBRARY_PATH"] = ":".join(
            os.path.dirname(p) for p in glob.glob(os.path.join(prefix, "lib", "*", "libvantir.so.1")))
        check_launcher(prefix, work)

        docs = os.path.join(prefix, "share", "doc", "libvantir-dev")
        for name in ("LIBRARY.md", "ARCHITECTURE.md", "examples/CMakeLists.txt", "examples/sprites.form",
                     "reference/index.html", "reference/classTDIB.html"):
            assert os.path.isfile(os.path.join(docs, name)), f"{name} is not installed"
        documents.check(prefix)
        # The examples as installed, copied where they may be built.
        source = os.path.join(work, "examples")
        shutil.copytree(os.path.join(docs, "examples"), source)
        with open(os.path.join(examples, "sprites.cpp")) as a, open(os.path.join(source, "sprites.cpp")) as b:
            assert a.read() == b.read(), "the installed examples are not the tree's"
        build_dir = os.path.join(work, "build")
        run("cmake", "-S", source, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
            f"-DCMAKE_PREFIX_PATH={prefix}")
        with open(os.path.join(build_dir, "CMakeCache.txt")) as f:
            found = [l for l in f if l.startswith("Vantir_DIR:")]
        assert found and found[0].split("=", 1)[1].startswith(prefix), found
        run("cmake", "--build", build_dir, "-j", "2")
        check_examples(build_dir, work)
        check_form_mistakes(source, build_dir)
        run("cmake", "--build", build_dir, "--target", "example_sprites")

        # pkg-config: the bitmap example with one compiler command.
        pc_dirs = [os.path.join(root, d) for root, dirs, _ in os.walk(prefix)
                   for d in dirs if d == "pkgconfig"]
        env = dict(os.environ, PKG_CONFIG_PATH=":".join(pc_dirs),
                   LD_LIBRARY_PATH=":".join(os.path.dirname(d) for d in pc_dirs))
        flags = run("pkg-config", "--cflags", "--libs", "vantir", env=env, capture=True).stdout.split()
        assert all(prefix in f for f in flags if f.startswith(("-I", "-L")) and "vantir" in f), flags
        plain = os.path.join(work, "plain")
        os.makedirs(plain)
        run("g++", "-std=c++20", os.path.join(source, "bitmap.cpp"), "-o",
            os.path.join(plain, "bitmap"), *flags)
        os2_bitmap(os.path.join(work, "again.bmp"), 3, 3)
        run(os.path.join(plain, "bitmap"), os.path.join(work, "again.bmp"),
            os.path.join(work, "again-saved.bmp"), "--headless", "--frames", "3", env=env)
        outside_program.check(prefix, work, run)
    print("install test passed")


if __name__ == "__main__":
    main()
