#!/usr/bin/env python3
"""Prints the include graph between the core's folders and fails when it has a cycle, or when a
folder includes another folder's private header.

A folder's file that includes "other/..." makes an edge folder -> other. Tests and fuzzers
count too: they are built inside their folder. Other folders include only "other/other.h",
the folder's public header; tests and fuzzers may also include the shared test fixtures
("test_*.h", "*_test.h", "fuzz_input.h"). Usage: include_graph.py [CORE_DIR]"""
import os
import re
import sys

core = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "core")
folders = sorted(d for d in os.listdir(core) if os.path.isdir(os.path.join(core, d)))
edges = {f: set() for f in folders}
include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"]*)"')
# Files whose includes are still to move to the public headers (none now).
PENDING = set()
private, waiting = [], []


def fixture(header):
    return header.startswith("test_") or header.endswith("_test.h") or header == "fuzz_input.h"


def test_file(name):
    return name.endswith(("_test.cpp", "_fuzz.cpp")) or fixture(name)


for f in folders:
    for root, _, files in os.walk(os.path.join(core, f)):
        for name in files:
            if not name.endswith((".cpp", ".h", ".in")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, core).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as src:
                for number, line in enumerate(src, 1):
                    m = include.match(line)
                    if not m or m.group(1) not in edges or m.group(1) == f:
                        continue
                    edges[f].add(m.group(1))
                    other, header = m.group(1), m.group(2)
                    if header == other + ".h" or (fixture(header) and test_file(name)):
                        continue
                    (waiting if rel in PENDING else private).append(f"{rel}:{number}: {other}/{header}")

for f in folders:
    print(f"{f}: {' '.join(sorted(edges[f])) or '-'}")

# Depth-first search; a grey node met again closes a cycle.
state, stack, cycles = {}, [], []


def visit(n):
    state[n] = "grey"
    stack.append(n)
    for m in sorted(edges[n]):
        if state.get(m) == "grey":
            cycles.append(stack[stack.index(m):] + [m])
        elif m not in state:
            visit(m)
    stack.pop()
    state[n] = "black"


for f in folders:
    if f not in state:
        visit(f)
for c in cycles:
    print("cycle: " + " -> ".join(c))
for p in waiting:
    print("private header of another folder, left for the rework under way: " + p)
for p in private:
    print("private header of another folder: " + p)
print(f"{len(folders)} folders, {sum(len(e) for e in edges.values())} edges, {len(cycles)} cycles, "
      f"{len(private)} private includes")
sys.exit(1 if cycles or private else 0)
