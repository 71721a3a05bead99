#!/usr/bin/env python3
"""The library's headers as Doxygen reads them for the reference (tools/package,
docs/Doxyfile): our comments are plain // comments, which Doxygen skips. Shown to it
as documentation, they become the reference's descriptions: the comment that opens a
header describes the file, a comment above a declaration describes it, and one after
a member on its line describes that member. Separator lines stay plain comments.

With --guide and --examples it also writes the reference's main page, mainpage.md
beside TO: the guide's overview and its table of units, the classes named there
linked, and a page for each example (examples.dox).

With --trim, run on Doxygen's output, it drops from each class's page the lists of
members inherited (each base's own page has them; the heading that names the base
stays), the pages of all members with their links, the index of the files' members
(each file's page lists its own) and the class members' index by kind (the whole
index stays), and the separator rows between
members (docs/reference.css draws the line instead), so that the reference stays
small.

    doc_filter.py FROM TO [--guide LIBRARY.md --examples FOLDER]
    doc_filter.py --trim HTML_FOLDER
"""
import os
import re
import sys

SEPARATOR = re.compile(r"^\s*//\s*[-=*]{3,}")
FULL_LINE = re.compile(r"^(\s*)//(?![/!])\s?(.*)$")
TRAILING = re.compile(r"^(\s*\S.*?[;{,)]\s+)//(?![/!<])\s?(.*)$")


def filtered(lines):
    out = []
    opening = True  # the first comment block after #pragma once describes the file
    file_named = False
    for line in lines:
        stripped = line.strip()
        full = FULL_LINE.match(line)
        if opening and stripped.startswith("#pragma once"):
            out.append(line)
            continue
        if opening and full and not SEPARATOR.match(line):
            if not file_named:
                out.append("/// @file\n")
                file_named = True
            out.append(f"/// {full.group(2)}\n")
            continue
        opening = False
        if full and not SEPARATOR.match(line):
            out.append(f"{full.group(1)}/// {full.group(2)}\n")
            continue
        trailing = TRAILING.match(line)
        if trailing and '"' not in trailing.group(1):
            out.append(f"{trailing.group(1)}///< {trailing.group(2)}\n")
            continue
        out.append(line)
    return out


GUIDE_LINK = re.compile(r"\[`?([^`\]]+)`?\]\(examples/([\w.]+)\)")
CLASS_NAME = re.compile(r"`(T[A-Z]\w*|Exception)`")


def guide_section(text, heading):
    """The text under a "## heading" of the guide, up to the next heading of its level."""
    start = text.index(f"## {heading}\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def example_page(name):
    return name.replace("_", "__").replace(".", "_8") + "-example.html"


def main_page(guide, examples):
    """The reference's front page: the guide's overview, its units with their classes
    linked (Doxygen links a class's name written plainly), the examples."""
    with open(guide, encoding="utf-8") as f:
        text = f.read()
    overview = text[text.index("\n") + 1:text.index("\n## ")].strip().replace("This guide", "The guide")
    overview = GUIDE_LINK.sub(lambda m: f"[{m.group(1)}]({example_page(m.group(2))})", overview)
    overview = re.sub(r"`examples/([\w.]+)`", lambda m: f"[{m.group(1)}]({example_page(m.group(1))})",
                      overview)
    units = CLASS_NAME.sub(r"\1", guide_section(text, "The units"))
    units = units.split("\n### ")[0]
    sources = sorted(n for n in os.listdir(examples) if n.endswith(".cpp"))
    listed = "\n".join(f"- [{n}]({example_page(n)}): {summary(os.path.join(examples, n))}" for n in sources)
    return (f"Vantir {{#mainpage}}\n======\n\n{overview}\n\n"
            f'The guide, <a href="../LIBRARY.md">LIBRARY.md</a>, goes on from here: getting the library, '
            f"how a program starts, how a frame flows, pictures, sound, bitmaps and testing "
            f"on the headless host.\n\n{units.strip()}\n\n## The examples\n\n{listed}\n")


def summary(example):
    """An example's first line: "// Example 1: sprites and input." gives its subject."""
    with open(example, encoding="utf-8") as f:
        first = f.readline().lstrip("/ ").strip()
    return first.split(":", 1)[-1].strip().rstrip(".")


def example_pages(examples):
    return "".join(f"/** \\example {n}\n * {summary(os.path.join(examples, n))}.\n */\n"
                   for n in sorted(os.listdir(examples)) if n.endswith(".cpp"))


INHERITED_ROW = re.compile(r'<tr class="(?:memitem|memdesc|separator):[^"]*\binherit\b[^"]*">.*?</tr>\n?', re.S)
# The index of files' members, and the class members' index by kind (the index of
# all of them stays).
DROPPED_INDEX = re.compile(r"globals.*|functions_(?:func|vars|type|enum|eval|rela)(?:_.*)?\.html")
DROPPED_TAB = re.compile(r'<li(?: class="current")?><a href="(?:globals|functions_(?:func|vars|type|enum|eval|rela))'
                         r'\.html"><span>[^<]*</span></a></li>\n?')
SEPARATOR_ROW = re.compile(r'<tr class="separator:[^"]*"><td class="memSeparator" colspan="2">&#160;</td></tr>\n?')
ALL_MEMBERS_LINK = re.compile(r'<a href="[^"]*-members\.html">[^<]*</a>(?:\s*&#124;\s*)?')


def trim(html):
    for name in os.listdir(html):
        path = os.path.join(html, name)
        if name.endswith("-members.html") or DROPPED_INDEX.fullmatch(name):
            os.remove(path)
        elif name.endswith(".html"):
            with open(path, encoding="utf-8") as f:
                page = f.read()
            trimmed = INHERITED_ROW.sub("", page)
            trimmed = ALL_MEMBERS_LINK.sub("", SEPARATOR_ROW.sub("", trimmed))
            trimmed = DROPPED_TAB.sub("", trimmed)
            if trimmed != page:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(trimmed)


def filter_headers(source, target):
    for folder, _, names in os.walk(source, followlinks=True):
        for name in names:
            if not name.endswith(".h"):
                continue
            path = os.path.join(folder, name)
            copy = os.path.join(target, os.path.relpath(path, source))
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            with open(path, encoding="utf-8") as f, open(copy, "w", encoding="utf-8") as out:
                out.write("".join(filtered(f.readlines())))


def main():
    args = sys.argv[1:]
    if args[0] == "--trim":
        trim(args[1])
        return
    source, target = args[:2]
    filter_headers(source, target)
    options = dict(zip(args[2::2], args[3::2]))
    if "--guide" in options:
        folder = os.path.dirname(os.path.normpath(target))
        with open(os.path.join(folder, "mainpage.md"), "w", encoding="utf-8") as f:
            f.write(main_page(options["--guide"], options["--examples"]))
        with open(os.path.join(folder, "examples.dox"), "w", encoding="utf-8") as f:
            f.write(example_pages(options["--examples"]))


if __name__ == "__main__":
    main()
