"""The programmer's documents as the package installs them read right there: every
relative link of the guide, the architecture notes and the reference's main page
leads to an installed file, and every path they name in running text (`examples/
sprites.cpp`, `platform/qt`, `/usr/share/doc/...`) is installed too, as a file beside
them, a header folder under include/vantir/ or a place under the prefix. The
reference has no page for another library's type and stays under 5 MB.

    check(prefix)   prefix: where the package is installed ("/usr" for the package)
"""
import html.parser
import os
import re

DOCS = os.path.join("share", "doc", "libvantir-dev")
MD_LINK = re.compile(r"\]\(([^)\s]+)\)")
CODE_PATH = re.compile(r"`([\w.$/-]*/[\w.$/-]*)`")


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets = []

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value:
                self.targets.append(value)


def prose(text):
    """The text outside code blocks (fenced, or indented by four spaces)."""
    text = re.sub(r"(?ms)^\s*```.*?^\s*```", "", text)
    return re.sub(r"(?m)^(    .*\n)+", "", text)


def relative(target):
    return not re.match(r"[a-z]+:|#|/", target)


def check_links(document, targets):
    folder = os.path.dirname(document)
    broken = [t for t in targets if relative(t)
              and not os.path.exists(os.path.join(folder, t.split("#")[0]))]
    assert not broken, f"{document} links what is not installed: {broken}"


def check_paths(document, text, prefix):
    folder = os.path.dirname(document)
    missing = []
    for path in CODE_PATH.findall(prose(text)):
        if path.startswith(("$", "-", "http")) or "://" in path:
            continue
        if path.startswith("/usr/"):
            places = [os.path.join(prefix, path[len("/usr/"):])]
        else:
            # Beside the document, a header folder (platform's services are named by
            # their own folder: windows/Host.h), or under the prefix.
            headers = os.path.join(prefix, "include")
            places = [os.path.join(folder, path), os.path.join(headers, path),
                      os.path.join(headers, "vantir", path), os.path.join(headers, "vantir", "platform", path),
                      os.path.join(prefix, path)]
        if not any(os.path.exists(p) for p in places):
            missing.append(path)
    assert not missing, f"{document} names what is not installed: {missing}"


def check(prefix):
    docs = os.path.join(prefix, DOCS)
    documents = [os.path.join(docs, n) for n in ("LIBRARY.md", "ARCHITECTURE.md")]
    for document in documents:
        with open(document, encoding="utf-8") as f:
            text = f.read()
        check_links(document, MD_LINK.findall(text))
        check_paths(document, text, prefix)
    # The reference covers the library: no page for another library's type, and small.
    reference = os.path.join(docs, "reference")
    pages = os.listdir(reference)
    foreign = [p for p in pages if re.match(r"(class|struct)(std_1_1|Q[A-Z])", p)]
    assert not foreign, f"the reference has pages for other libraries' types: {foreign}"
    size = sum(os.path.getsize(os.path.join(reference, p)) for p in pages)
    assert size < 5_000_000, f"the reference takes {size} bytes"
    main_page = os.path.join(reference, "index.html")
    parser = Links()
    with open(main_page, encoding="utf-8") as f:
        parser.feed(f.read())
    check_links(main_page, parser.targets)
    # The main page leads somewhere: to classes and to the examples.
    assert any(t.startswith("class") for t in parser.targets), "the reference's main page links no class"
    assert any("example" in t for t in parser.targets), "the reference's main page links no example"
