#!/usr/bin/env python3
"""The shared library's linker version script: it exports what the installed headers
declare and hides everything else (the hosts' toolkit glue, helpers of one source
file, the standard library's templates instantiated inside).

Every name a header declares at namespace scope (classes, structs, unions, functions,
variables, and those inside named namespaces) becomes patterns on mangled names: its
members, its type information and virtual tables, its thunks and the static locals of
its functions. Mangled names carry each name's length, so "Host" never exports
"HostWindow" by accident.

    library_exports.py OUTPUT HEADER...
"""
import re
import sys

KEYWORDS = {"decltype", "alignas", "__attribute__", "noexcept", "requires", "sizeof", "alignof",
            "static_assert", "operator", "return", "typename", "template", "explicit", "throw"}
TOKEN = re.compile(r"::|[A-Za-z_]\w*|\d[\w.']*|\S")


def code_of(text):
    """The header without comments, literals and preprocessor lines."""
    text = re.sub(r"\\\n", " ", text)
    out, i, n = [], 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if c == "\n":
            at_line_start = True
        elif not c.isspace():
            at_line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
            continue
        if c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
                continue
        if c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append('""')
            continue
        out.append(c)
        i += 1
    return "".join(out)


def skip_template_header(tokens):
    """The statement after any leading template <...> and requires (...)."""
    while tokens and tokens[0] == "template":
        depth, i = 0, 1
        while i < len(tokens):
            if tokens[i] == "<":
                depth += 1
            elif tokens[i] == ">":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        tokens = tokens[i + 1:]
    if tokens and tokens[0] == "requires" and len(tokens) > 1 and tokens[1] == "(":
        depth, i = 0, 1
        while i < len(tokens):
            depth += {"(": 1, ")": -1}.get(tokens[i], 0)
            if depth == 0:
                break
            i += 1
        tokens = tokens[i + 1:]
    return tokens


def declares_type(tokens):
    """class, struct or union before any parenthesis: a type, not a function taking one."""
    head = tokens[:tokens.index("(")] if "(" in tokens else tokens
    return any(k in head for k in ("class", "struct", "union"))


def declared_name(tokens):
    """The name a namespace-scope statement declares, or None (types, aliases,
    qualified out-of-class members, forward declarations)."""
    tokens = skip_template_header(tokens)
    if not tokens or tokens[0] in ("using", "typedef", "static_assert", "friend", "enum", ";"):
        return None
    for keyword in ("class", "struct", "union"):
        if keyword in tokens and declares_type(tokens[:tokens.index(keyword) + 1]):
            after = [t for t in tokens[tokens.index(keyword) + 1:] if t not in ("final",)]
            while after and after[0] in ("[", "alignas"):
                after = after[after.index("]") + 2:] if after[0] == "[" else after[after.index(")") + 1:]
            return after[0] if after and re.match(r"[A-Za-z_]\w*$", after[0]) else None
    if "=" in tokens and ("(" not in tokens or tokens.index("=") < tokens.index("(")):
        tokens = tokens[:tokens.index("=")]  # a variable and its initial value
    for i, t in enumerate(tokens):
        if t == "(" and i > 0:
            before = tokens[i - 1]
            if i >= 2 and tokens[i - 2] == "operator" or before == "operator":
                return "operator"
            if re.match(r"[A-Za-z_]\w*$", before) and before not in KEYWORDS:
                return None if i >= 2 and tokens[i - 2] == "::" else before
            if before == ">":
                return None  # an explicit specialisation: its template's patterns cover it
    names = [t for t in tokens if re.match(r"[A-Za-z_]\w*$", t)]
    for stop in ("=", "{", "["):
        if stop in tokens:
            names = [t for t in tokens[:tokens.index(stop)] if re.match(r"[A-Za-z_]\w*$", t)]
            break
    return names[-1] if names else None


def names_in(text):
    """(namespace path, name, is_type) for each declaration at namespace scope."""
    tokens = TOKEN.findall(code_of(text))
    found = []
    scopes = []  # "ns:<name>", "anon", "extern", "type", "other"
    statement = []
    paren = 0

    def namespace_path():
        return [part for s in scopes if s.startswith("ns:") for part in s[3:].split("::")]

    def at_namespace_scope():
        return all(s.startswith("ns:") or s == "extern" for s in scopes)

    for t in tokens:
        if not at_namespace_scope():
            if t == "{":
                scopes.append("other")
            elif t == "}":
                closed = scopes.pop()
                if at_namespace_scope():
                    # After a class body its declarators may follow up to the ';'.
                    statement = ["}"] if closed == "type" else []
            continue
        if t in "()":
            paren += 1 if t == "(" else -1
            statement.append(t)
            continue
        if paren > 0:
            statement.append(t)
            continue
        if t == "{":
            head = skip_template_header([s for s in statement if s != "}"])
            if head[:1] == ["namespace"]:
                named = [s for s in head[1:] if re.match(r"[A-Za-z_]\w*$", s)]
                scopes.append("ns:" + "::".join(named) if named else "anon")
            elif head[:1] == ["extern"] and head[1:2] == ['""']:
                scopes.append("extern")
            else:
                name = declared_name(head)
                is_type = declares_type(head)
                if name and "enum" not in head:
                    found.append((namespace_path(), name, is_type))
                scopes.append("type" if is_type else "other")
            statement = []
            continue
        if t == "}":
            if scopes:
                scopes.pop()
            statement = []
            continue
        if t == ";":
            head = [s for s in statement if s != "}"]
            if statement[:1] != ["}"] and head:
                name = declared_name(head)
                if name and not declares_type(head):
                    found.append((namespace_path(), name, False))
            statement = []
            continue
        statement.append(t)
    return found


def mangled(parts):
    return "".join(f"{len(p)}{p}" for p in parts)


def patterns(path, name, is_type):
    if name == "operator":
        # Operators at namespace scope: _Z (or _ZN<namespace>) and two lower-case letters.
        return [f"_ZN{mangled(path)}[a-z][a-z]*"] if path else ["_Z[a-z][a-z]*"]
    inner = mangled(path + [name])
    if not is_type:
        # A function (with the static locals of its body and their guards) or a variable.
        if path:
            return [f"_ZN{inner}*", f"_ZZN{inner}*", f"_ZGVZN{inner}*"]
        return [name, f"_Z{inner}*", f"_ZZ{inner}*", f"_ZGVZ{inner}*"]
    # A class: its members (const ones too), type information, virtual tables and
    # thunks, and the static locals of its member functions.
    return [f"_ZN{inner}*", f"_ZNK{inner}*", f"_ZT[ISVT]{'N' + inner if path else inner}*",
            f"_ZT[hv]*_N{inner}*", f"_ZT[hv]*_NK{inner}*",
            f"_ZZN{inner}*", f"_ZZNK{inner}*", f"_ZGVZN{inner}*", f"_ZGVZNK{inner}*"]


def main():
    output, headers = sys.argv[1], sys.argv[2:]
    lines = set()
    for header in headers:
        with open(header, encoding="utf-8") as f:
            for path, name, is_type in names_in(f.read()):
                lines.update(patterns(path, name, is_type))
    with open(output, "w") as out:
        out.write("/* Generated by tools/library_exports.py from the installed headers. */\n")
        out.write("VANTIR_1 {\n  global:\n")
        out.writelines(f"    {p};\n" for p in sorted(lines))
        out.write("  local:\n    *;\n};\n")


if __name__ == "__main__":
    main()
