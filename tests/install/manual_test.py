#!/usr/bin/env python3
"""Every option and function key the program's --help names is in its manual page.

    manual_test.py <vantir> <vantir.6>
"""
import re
import subprocess
import sys


def main():
    program, manual = sys.argv[1], sys.argv[2]
    usage = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    with open(manual, encoding="utf-8") as f:
        page = f.read().replace("\\-", "-")
    options = set(re.findall(r"--[a-z][a-z-]*", usage))
    keys = set(re.findall(r"\bF[0-9]+\b|\bEsc\b", usage))
    assert options and keys, usage
    missing = sorted(o for o in options if not re.search(rf"^\.B[IR]? .*{o}\b", page, re.M))
    missing += sorted(k for k in keys if not re.search(rf"^\.B {k}$", page, re.M))
    assert not missing, f"not in the manual page: {missing}"
    print(f"{len(options)} options and {len(keys)} keys described")


if __name__ == "__main__":
    main()
