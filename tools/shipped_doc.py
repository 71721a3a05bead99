#!/usr/bin/env python3
"""A document of docs/ as the development package ships it, beside the examples in
share/doc/libvantir-dev/: what only the repository's reader has (marked
<!-- repository --> ... <!-- /repository -->, whole lines or inside one) is left out,
and links into the repository are pointed where the package puts the same file. A
relative link to something the package does not ship is an error, naming it.

    shipped_doc.py FROM TO
"""
import re
import sys

SPAN = re.compile(r"<!-- repository -->.*?<!-- /repository -->", re.S)
LINK = re.compile(r"\]\(([^)\s]+)\)")
# Where a document of docs/ finds, once installed, what it links in the repository.
SHIPPED = {"../examples/": "examples/", "../LICENSE": "copyright",
           "LIBRARY.md": "LIBRARY.md", "ARCHITECTURE.md": "ARCHITECTURE.md"}


def shipped_target(target):
    if re.match(r"[a-z]+:|#", target):
        return target
    path, _, anchor = target.partition("#")
    for prefix, there in SHIPPED.items():
        if path == prefix or (prefix.endswith("/") and path.startswith(prefix)):
            moved = there + path[len(prefix):]
            return moved + ("#" + anchor if anchor else "")
    raise ValueError(f"links {target}, which the package does not ship")


def shipped(text):
    # A span on lines of its own goes with its lines.
    text = re.sub(r"(?m)^[ \t]*<!-- repository -->[ \t]*\n.*?^[ \t]*<!-- /repository -->[ \t]*\n", "",
                  text, flags=re.S | re.M)
    text = re.sub(r"\n{3,}", "\n\n", SPAN.sub("", text))
    return LINK.sub(lambda m: f"]({shipped_target(m.group(1))})", text)


def main():
    source, target = sys.argv[1:3]
    with open(source, encoding="utf-8") as f:
        text = f.read()
    try:
        out = shipped(text)
    except ValueError as e:
        sys.exit(f"{source}: {e}")
    with open(target, "w", encoding="utf-8") as f:
        f.write(out)


if __name__ == "__main__":
    main()
