#!/usr/bin/env python3
"""Programs of other programmers as pages: the desktop's library (for vantir-embed)
and the library for the page are installed into a temporary prefix; the examples,
copied out of the tree, and a program of a programmer's own (outside_program.py) are
built for the page with the installed toolchain alone, as a programmer would; then
program_pages_test.js plays each page in Chromium.

    program_pages.py <desktop package build> <page build> <examples folder>
"""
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


def main():
    desktop, page, examples = sys.argv[1:4]
    with tempfile.TemporaryDirectory(prefix="vantir-pages-") as work:
        prefix = os.path.join(work, "prefix")
        for component in ("runtime", "dev"):
            run("cmake", "--install", desktop, "--prefix", prefix, "--component", component, stdout=subprocess.DEVNULL)
        run("cmake", "--install", page, "--prefix", prefix, "--component", "page", stdout=subprocess.DEVNULL)
        # The desktop build was made for /usr: vantir-embed finds its library here.
        os.environ["LD_LIBRARY_PATH"] = ":".join(
            root for root, _, files in os.walk(os.path.join(prefix, "lib")) if "libvantir.so.1" in files)
        toolchain = os.path.join(prefix, "share", "vantir", "web", "toolchain.cmake")
        source = os.path.join(work, "examples")
        shutil.copytree(examples, source)
        pages = os.path.join(work, "pages")
        build_pages(source, pages, toolchain)
        outside = os.path.join(work, "outside")
        outside_program.write_windowed(outside)
        build_pages(outside, os.path.join(work, "outside-build"), toolchain)
        # One site holding every page, as a folder of pages is served.
        site = os.path.join(work, "site")
        os.makedirs(site)
        for name in ("example_sprites", "example_sound", "example_scroller", "example_bitmap"):
            os.symlink(os.path.join(pages, name), os.path.join(site, name))
        os.symlink(os.path.join(work, "outside-build", "outside"), os.path.join(site, "outside"))
        run("node", os.path.join(HERE, "program_pages_test.js"), site)


if __name__ == "__main__":
    main()
