#!/usr/bin/env python3
"""The Debian packages tools/package made: lintian finds no error or warning, they hold the
files a player and a programmer need and no path of the build machine, the desktop
entry and the metainfo validate. The shared library exports its API and not its
insides, the development package pulls in no other library's development files,
and the game links the shared library. As root, all are installed with apt-get, the
game plays headless, an installed example and a program of its own
(outside_program.py) build against /usr; then all are purged and nothing of them may
be left behind.

    package_test.py <folder of the .deb files> <examples folder> <source folder>
"""
import fcntl
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

import outside_program

PACKAGES = ("vantir", "libvantir1", "libvantir-dev")


def run(*args, check=True, **kwargs):
    print("+", " ".join(args), flush=True)
    return subprocess.run(args, check=check, text=True, capture_output=True, **kwargs)


def contents(deb):
    listing = run("dpkg-deb", "-c", deb).stdout.splitlines()
    return {line.split(None, 5)[5].split(" -> ")[0].lstrip(".") for line in listing}


def expect_files(files, wanted):
    missing = [w for w in wanted if w not in files]
    assert not missing, f"missing from the package: {missing}"


def check_lintian(deb):
    result = run("lintian", "--tag-display-limit", "0", deb, check=False)
    out = result.stdout + result.stderr
    print(out, end="")
    found = [l for l in out.splitlines() if l.startswith(("E:", "W:"))]
    assert not found, f"lintian errors or warnings in {deb}"


def check_no_build_paths(unpacked, forbidden):
    for folder, _, names in os.walk(unpacked):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            for word in forbidden:
                assert word.encode() not in data, f"{path} names {word}"


def field(deb, name):
    return run("dpkg-deb", "-f", deb, name).stdout.strip()


def alternatives(relations):
    """The packages a Depends or Recommends field names, one set per relation."""
    return [{a.split()[0] for a in group.split("|") if a.strip()} for group in relations.split(",")]


def check_library_package(runtime_deb, dev_deb, unpacked):
    """libvantir1 holds the versioned library with its shlibs and symbols files;
    libvantir-dev the link to it and no static library, and depends on no other
    library's development package."""
    control = run("dpkg-deb", "-I", runtime_deb).stdout
    for name in ("shlibs", "symbols"):
        assert f" {name}" in control, f"libvantir1 has no {name} file"
    symbols = subprocess.run(["dpkg-deb", "--info", runtime_deb, "symbols"], check=True,
                             capture_output=True, text=True).stdout
    assert symbols.startswith("libvantir.so.1 libvantir1 #MINVER#"), symbols[:80]
    dev_needs = set().union(*alternatives(field(dev_deb, "Depends")))
    assert "libvantir1" in dev_needs, dev_needs
    assert not [d for d in dev_needs if d.endswith("-dev")], f"libvantir-dev depends on {dev_needs}"
    library = glob.glob(os.path.join(unpacked, "usr/lib/*/libvantir.so.1"))
    assert len(library) == 1, library
    exports = run("nm", "-D", "--defined-only", library[0]).stdout.splitlines()
    names = [line.split()[-1].split("@")[0] for line in exports if line.strip()]
    # Mangled: the standard library's own entities (std::, __gnu_cxx::, and their
    # virtual tables, type information and guards), and the hosts' toolkit glue.
    standard = re.compile(r"_Z(?:T[VIST]|GVZ|Z)?N?[KRVO]*(?:St|S[absiod]|9__gnu_cxx)")
    inside = [n for n in names if standard.match(n)
              or any(glue in n for glue in ("QtTopLevel", "QtCascade", "QtControls", "qt_host", "SdlSubsystem"))]
    assert not inside, f"the library exports its insides: {inside[:20]}"
    assert any(n.startswith("_ZN7TDXDraw") for n in names), "TDXDraw is not exported"


def installed(package):
    result = run("dpkg-query", "-W", "-f=${Status}", package, check=False)
    return "installed" in result.stdout and "not-installed" not in result.stdout


def install_and_remove(debs, examples, game_files, dev_files):
    apt = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    # One installing run at a time on this machine, whoever's tree it comes from.
    with open("/tmp/vantir-package-test.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        already = [p for p in PACKAGES if installed(p)]
        if already:
            print(f"skipping the installation: {already} installed already, left alone")
            return
        try:
            run(*apt, "install", *[os.path.abspath(d) for d in debs], env=env)
            version = run("dpkg-query", "-W", "-f=${Version}", "vantir").stdout
            shown = run("/usr/games/vantir", "--version").stdout.split()
            assert shown == ["vantir", version], f"the program says {shown}, the package {version}"
            with tempfile.TemporaryDirectory(prefix="vantir-installed-") as work:
                game = run("/usr/games/vantir", "--headless", "--seed", "1", "--autoplay", cwd=work)
                print(game.stdout, end="")
                assert game.stdout.startswith('{"seed":1,'), game.stdout
                assert not os.listdir(work), "headless play left files behind"

                source = os.path.join(work, "examples")
                shutil.copytree("/usr/share/doc/libvantir-dev/examples", source)
                build = os.path.join(work, "build")
                run("cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release")
                run("cmake", "--build", build, "--target", "example_sprites")
                sprites = run(os.path.join(build, "example_sprites"), "--headless", "--frames", "30")
                print(sprites.stdout, end="")
                assert sprites.stdout.startswith("frames 30:"), sprites.stdout
                outside_program.check("/usr", work, lambda *a, capture=False, **k: run(*a, **k))
        finally:
            run(*apt, "purge", *PACKAGES, env=env)
        left = [p for p in PACKAGES if installed(p)]
        assert not left, f"still installed: {left}"
        leftovers = [f for f in game_files | dev_files if not f.endswith("/") and os.path.lexists(f)]
        leftovers += [d for d in ("/usr/include/vantir", "/usr/share/doc/vantir",
                                  "/usr/share/doc/libvantir-dev", "/usr/share/vantir")
                      if os.path.exists(d)]
        leftovers += glob.glob("/usr/lib/*/cmake/Vantir") + glob.glob("/usr/lib/*/libvantir*")
        assert not leftovers, f"left behind: {leftovers}"


def main():
    folder, examples, source = sys.argv[1:4]
    debs = {p: glob.glob(os.path.join(folder, f"{p}_*_amd64.deb")) for p in PACKAGES}
    for p, found in debs.items():
        assert len(found) == 1, f"{p}: {found}"
    game_deb, runtime_deb, dev_deb = debs["vantir"][0], debs["libvantir1"][0], debs["libvantir-dev"][0]

    for deb in (game_deb, runtime_deb, dev_deb):
        check_lintian(deb)
        print(f"{os.path.basename(deb)}: Installed-Size {field(deb, 'Installed-Size')} KiB; "
              f"Depends: {field(deb, 'Depends')}")

    game_files, runtime_files, dev_files = contents(game_deb), contents(runtime_deb), contents(dev_deb)
    icons = [f"/usr/share/icons/hicolor/{s}x{s}/apps/vantir.png" for s in (16, 24, 32, 48, 64, 128, 256)]
    expect_files(game_files, ["/usr/games/vantir", "/usr/games/vantir-desktop",
                              "/usr/share/man/man6/vantir.6.gz", "/usr/share/doc/vantir/copyright",
                              *icons])
    desktop = [f for f in game_files if f.startswith("/usr/share/applications/") and f.endswith(".desktop")]
    metainfo = [f for f in game_files if f.startswith("/usr/share/metainfo/") and f.endswith(".metainfo.xml")]
    assert len(desktop) == 1 and len(metainfo) == 1, (desktop, metainfo)
    expect_files(dev_files, ["/usr/include/vantir/display/DXDraws.h",
                             "/usr/include/vantir/platform/headless/HeadlessHost.h",
                             "/usr/include/vantir/platform/qt/QtHost.h",
                             "/usr/share/doc/libvantir-dev/copyright",
                             "/usr/bin/vantir-embed", "/usr/share/man/man1/vantir-embed.1.gz",
                             *[f"/usr/share/doc/libvantir-dev/{name}" for name in (
                                 "LIBRARY.md", "ARCHITECTURE.md", "examples/CMakeLists.txt",
                                 "examples/sprites.cpp", "examples/sprites.form",
                                 "reference/index.html", "reference/classTDIB.html")]])
    for suffix in ("/cmake/Vantir/VantirConfig.cmake", "/cmake/Vantir/VantirConfigVersion.cmake",
                   "/cmake/Vantir/VantirTargets.cmake", "/cmake/Vantir/EmbedResource.cmake",
                   "/pkgconfig/vantir.pc"):
        assert any(f.endswith(suffix) for f in dev_files), suffix
    assert not [f for f in dev_files if f.endswith(".a")], "libvantir-dev holds static libraries"
    assert any(f.endswith("/libvantir.so") for f in dev_files), "libvantir-dev has no libvantir.so"
    assert any(f.endswith("/libvantir.so.1") for f in runtime_files), "libvantir1 has no libvantir.so.1"
    assert "/usr/share/doc/libvantir1/copyright" in runtime_files
    for a, b in ((game_files, dev_files), (game_files, runtime_files), (runtime_files, dev_files)):
        shared = {f for f in a & b if not f.endswith("/")}
        assert not shared, f"files in two packages: {shared}"
    assert "libvantir1" in set().union(*alternatives(field(game_deb, "Depends")))
    # The launcher tells a failure in a box of zenity, kdialog or xmessage (x11-utils):
    # the game recommends one of them.
    recommends = field(game_deb, "Recommends")
    groups = alternatives(recommends)
    assert any(g and g <= {"x11-utils", "zenity", "kdialog"} for g in groups), f"Recommends: {recommends}"

    with tempfile.TemporaryDirectory(prefix="vantir-debs-") as unpacked:
        for deb in (game_deb, runtime_deb, dev_deb):
            run("dpkg-deb", "-x", deb, unpacked)
        check_no_build_paths(unpacked, [os.path.abspath(source), os.path.abspath(folder), "/usr/local"])
        check_library_package(runtime_deb, dev_deb, unpacked)
        # The game's world ranking client speaks HTTP through cpp-httplib's library.
        outside_program.check_links_only_library(os.path.join(unpacked, "usr/games/vantir"),
                                                 also=("libcpp-httplib.so",))
        print(run("appstreamcli", "validate", "--no-net", unpacked + metainfo[0]).stdout, end="")
        run("desktop-file-validate", unpacked + desktop[0])

    if os.geteuid() == 0 and shutil.which("apt-get"):
        install_and_remove([game_deb, runtime_deb, dev_deb], examples, game_files | runtime_files, dev_files)
    else:
        print("not root: the packages are not installed")
    print("package test passed")


if __name__ == "__main__":
    main()
