#!/usr/bin/env python3
"""Writes driver/hot-text.order: the functions a run of pframe executes, the
most executed first, for the linker to lay them out together.

A static pframe's code is some 790 KB, and the kernel maps a program's file
pages in windows of 64 KiB: the few hundred functions a run executes lay
scattered over every window of it, each window a page fault of its own.
Listed in this order, they lie together in some 190 KB (three windows).

    python3 driver/hot_text.py BUILD_DIR [OUTPUT]

runs BUILD_DIR/pframe under callgrind on the cantilever and on FRAME99 and
lists every function either executes. The string functions are chosen by
the processor when the program starts, and callgrind's processor is not the
one the program runs on: for each one it meets, the forms for the wider
vector units (evex, avx512) of the same function are listed with it. A name
the linker does not find is passed over, so the list only grows stale, and
a stale list costs only time: run this again after a change of the code.
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
RUNS = [
    (os.path.join(TOP, "tests/golden/cantilever/before/CANT.DAT"),
     os.path.join(TOP, "tests/golden/cantilever/stdin")),
    (os.path.join(TOP, "bench/models/FRAME99.DAT"),
     os.path.join(TOP, "bench/models/FRAME99.stdin")),
]
STRING_FUNCTION = re.compile(r"^(__(?:mem|str|wcs|wmem|stp|raw)[a-z]*)_[a-z0-9_]+$")


def executed(callgrind_out):
    """Instructions by function name (mangled) in one callgrind file."""
    names, counts, current = {}, collections.Counter(), None
    with open(callgrind_out, errors="replace") as f:
        for line in f:
            m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if m:
                kind, key, name = m.groups()
                if name:
                    names[key] = re.sub(r"'\d+$", "", name)
                if kind == "fn":
                    current = names.get(key)
                continue
            if line.startswith("calls="):
                continue
            if current and re.match(r"^[+\-*]?\d", line):
                fields = line.split()
                if len(fields) >= 2 and fields[1].isdigit():
                    counts[current] += int(fields[1])
    return counts


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(os.path.join(sys.argv[1], "pframe"))
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "hot-text.order")
    counts = collections.Counter()
    for data, typed in RUNS:
        with tempfile.TemporaryDirectory() as work:
            shutil.copy(data, work)
            out = os.path.join(work, "callgrind.out")
            with open(typed, "rb") as stdin:
                subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no",
                                "--callgrind-out-file=" + out, program],
                               cwd=work, stdin=stdin, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, check=False)
            counts.update(executed(out))
    defined = set()
    for line in subprocess.run(["nm", program], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW":
            defined.add(fields[2])
    order, seen = [], set()

    def add(name):
        if name in defined and name not in seen:
            seen.add(name)
            order.append(name)

    for name, _ in counts.most_common():
        add(name)
        m = STRING_FUNCTION.match(name)
        if m:
            for other in sorted(defined):
                if other.startswith(m.group(1) + "_") and re.search(r"_(evex|avx512)", other):
                    add(other)
    with open(output, "w") as f:
        f.write("".join(name + "\n" for name in order))
    print("%d functions to %s" % (len(order), output))


if __name__ == "__main__":
    main()
