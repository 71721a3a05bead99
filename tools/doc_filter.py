#!/usr/bin/env python3
"""The library's headers as Doxygen reads them for the reference (tools/package,
docs/Doxyfile): our comments are plain // comments, which Doxygen skips. Shown to it
as documentation, they become the reference's descriptions: the comment that opens a
header describes the file, a comment above a declaration describes it, and one after
a member on its line describes that member. Separator lines stay plain comments.

    doc_filter.py FROM TO    (every .h under FROM, filtered, into the same place under TO)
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


def main():
    source, target = sys.argv[1:3]
    for folder, _, names in os.walk(source, followlinks=True):
        for name in names:
            if not name.endswith(".h"):
                continue
            path = os.path.join(folder, name)
            copy = os.path.join(target, os.path.relpath(path, source))
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            with open(path, encoding="utf-8") as f, open(copy, "w", encoding="utf-8") as out:
                out.write("".join(filtered(f.readlines())))


if __name__ == "__main__":
    main()
