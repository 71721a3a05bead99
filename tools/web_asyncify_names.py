#!/usr/bin/env python3
"""Asyncify's list for a program's page, made when it is linked: every function the
program's own objects define (any of them may be on the stack when it waits: its
handlers run inside the library's loop, its waits are the library's), as a pattern,
and the library's own ways to a wait, from its lists, those of them the program links.

    web_asyncify_names.py OUTPUT --lists LIST... --objects OBJECT... --archives ARCHIVE...

pattern() is also how tools/web-asyncify-list writes the names it traced.
"""
import argparse
import bisect
import os
import re
import shutil
import subprocess
import sys


def pattern(name):
    """A function's name up to its parameters, '*' for the rest: overloads and changed
    parameter types still match, and lambdas go by the function they are in. Commas
    and dots do not pass through the compiler's list (they separate names, and a dot
    stands for a space there): any character matches in their place. Brackets left
    open are closed again, as the list's parser wants them."""
    cut = name.replace('(anonymous namespace)', '_' * len('(anonymous namespace)')).find('(')
    if cut >= 0:
        name = name[:cut + 1]
    name = name.replace(',', '*').replace('.', '*')
    opened = []
    for c in name:
        if c in '(<':
            opened.append(c)
        elif c in ')>' and opened:
            opened.pop()
    if not opened:
        return name
    return name + '*' + ''.join({'(': ')', '<': '>'}[c] + '*' for c in reversed(opened))


def matcher(listed):
    """A listed pattern as a regular expression over names."""
    return re.compile('^' + '.*'.join(map(re.escape, listed.split('*'))) + '$')


def functions(files):
    """The C++ functions the object files (or archives) define, by their names."""
    nm = shutil.which('llvm-nm') or shutil.which('emnm')
    if not nm:
        sys.exit('web_asyncify_names: llvm-nm is missing (it comes with emscripten)')
    out = subprocess.run([nm, '-C', '--defined-only', *files], check=True, text=True,
                         capture_output=True).stdout
    names = set()
    data = re.compile(r'^(guard variable|vtable|VTT|typeinfo|construction vtable) for ')
    for line in out.splitlines():
        parts = line.split(' ', 2)
        # Functions, with their parameters: data and the compiler's own labels go.
        if len(parts) == 3 and parts[1] in 'TtWw' and '(' in parts[2] and not data.match(parts[2]):
            names.add(parts[2])
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('output')
    parser.add_argument('--lists', nargs='*', default=[])
    parser.add_argument('--objects', nargs='*', default=[])
    parser.add_argument('--archives', nargs='*', default=[])
    args = parser.parse_args()
    own = functions(args.objects) if args.objects else set()
    library = functions(args.archives) if args.archives else set()
    # The library's patterns that name nothing linked here would each be a warning; the
    # names the linker and the C library make are kept.
    made = re.compile(r'^(dynCall_|byn\$)|^(main|fsync)$')
    every = sorted(library | own)

    def names_any(p):
        # Only the names that begin as the pattern does, found by bisection.
        prefix = p.split('*')[0]
        compiled = matcher(p)
        for n in every[bisect.bisect_left(every, prefix):]:
            if not n.startswith(prefix):
                return False
            if compiled.match(n):
                return True
        return False
    listed = []
    for name in args.lists:
        with open(name, encoding='utf-8') as f:
            for p in (line.strip() for line in f):
                if p and (made.match(p) or names_any(p)):
                    listed.append(p)
    # The program's own functions and the lambdas it gives the library as functions
    # (its handlers among them); what the library defines too (its inline functions,
    # compiled into the program's objects) is the library's to list, and the standard
    # library's and the library's templates made for the program's types hold no waits
    # of their own.
    def its_own(name):
        head = name[:name.find('(')]
        return ('<' not in head and not head.startswith('std::')) or (
            head.startswith('std::__2::__function::__func<') and '::operator()(' in name)
    covered = [matcher(p) for p in listed]
    patterns = sorted({pattern(n) for n in own - library
                       if its_own(n) and not any(c.match(n) for c in covered)})
    text = ''.join(p + '\n' for p in listed + patterns)
    try:
        with open(args.output, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(args.output + '.new', 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(args.output + '.new', args.output)


if __name__ == '__main__':
    main()
