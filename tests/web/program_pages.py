#!/usr/bin/env python3
"""Programs of other programmers as pages: the desktop's library (for vantir-embed)
and the library for the page are installed into a temporary prefix; the examples,
copied out of the tree, and a program of a programmer's own (outside_program.py) are
built for the page with the installed toolchain alone, as a programmer would; then
program_pages_test.js plays each page in Chromium.

    program_pages.py <desktop package build> <page build> <examples folder>
    program_pages.py --debs <folder of the .deb files>

With --debs the packages (libvantir1, libvantir-dev, libvantir-web-dev) are unpacked
into a temporary root instead: libvantir-web-dev is checked (lintian, what it holds
and depends on) and the outside program alone is built from them and played.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "install"))
import outside_program  # noqa: E402


def run(*args, **kwargs):
    print("+", " ".join(str(a) for a in args), flush=True)
    return subprocess.run([str(a) for a in args], check=True, text=True, **kwargs)


def build_pages(source, build, toolchain):
    """Configures and builds a program's source for the page, as the guide says."""
    run("cmake", "-S", source, "-B", build, "-G", "Ninja", f"-DCMAKE_TOOLCHAIN_FILE={toolchain}",
        stdout=subprocess.DEVNULL)
    run("cmake", "--build", build, "-j", "2")


def check_web_package(deb):
    """lintian finds nothing; the package is for every architecture and holds what a
    program's page build needs."""
    out = subprocess.run(["lintian", "--tag-display-limit", "0", deb], text=True, capture_output=True).stdout
    found = [line for line in out.splitlines() if line[:2] in ("E:", "W:")]
    assert not found, "lintian: " + "\n".join(found)
    fields = run("dpkg-deb", "-f", deb, "Architecture", "Depends", capture_output=True).stdout
    assert "Architecture: all" in fields, fields
    for needed in ("libvantir-dev", "emscripten", "fonttools", "fonts-ipafont-gothic"):
        assert needed in fields, f"libvantir-web-dev does not depend on {needed}: {fields}"
    files = run("dpkg-deb", "-c", deb, capture_output=True).stdout
    for name in ("toolchain.cmake", "cmake/VantirConfig.cmake", "lib/libvantir_platform_web.a",
                 "include/vantir/platform/qt/QtHost.h", "page/loader.js", "js/host_core.js", "tools/web-fonts"):
        assert f"./usr/share/vantir/web/{name}\n" in files, f"libvantir-web-dev has no {name}"


def played(site, pages):
    """Links each built page into one site folder and plays them there."""
    os.makedirs(site)
    for page in pages:
        os.symlink(page, os.path.join(site, os.path.basename(page)))
    run("node", os.path.join(HERE, "program_pages_test.js"), site)


def main():
    with tempfile.TemporaryDirectory(prefix="vantir-pages-") as work:
        prefix = os.path.join(work, "prefix")
        if sys.argv[1] == "--debs":
            root = os.path.join(work, "root")
            debs = [glob.glob(os.path.join(sys.argv[2], f"{name}_*.deb"))
                    for name in ("libvantir1", "libvantir-dev", "libvantir-web-dev")]
            assert all(len(found) == 1 for found in debs), debs
            check_web_package(debs[2][0])
            for found in debs:
                run("dpkg-deb", "-x", found[0], root)
            prefix = os.path.join(root, "usr")
        else:
            desktop, page = sys.argv[1:3]
            for component in ("runtime", "dev"):
                run("cmake", "--install", desktop, "--prefix", prefix, "--component", component,
                    stdout=subprocess.DEVNULL)
            run("cmake", "--install", page, "--prefix", prefix, "--component", "page", stdout=subprocess.DEVNULL)
        # The desktop build was made for /usr: vantir-embed finds its library here.
        os.environ["LD_LIBRARY_PATH"] = ":".join(
            root for root, _, files in os.walk(os.path.join(prefix, "lib")) if "libvantir.so.1" in files)
        toolchain = os.path.join(prefix, "share", "vantir", "web", "toolchain.cmake")
        pages = []
        if sys.argv[1] != "--debs":
            source = os.path.join(work, "examples")
            shutil.copytree(sys.argv[3], source)
            build_pages(source, os.path.join(work, "examples-build"), toolchain)
            pages += glob.glob(os.path.join(work, "examples-build", "example_*"))
        outside = os.path.join(work, "outside")
        outside_program.write_windowed(outside)
        build_pages(outside, os.path.join(work, "outside-build"), toolchain)
        pages.append(os.path.join(work, "outside-build", "outside"))
        played(os.path.join(work, "site"), pages)


if __name__ == "__main__":
    main()
