#!/usr/bin/env python3
"""Prints the include graph between the core's folders and fails when it has a cycle.

A folder's file that includes "other/..." makes an edge folder -> other. Tests and fuzzers
count too: they are built inside their folder. Usage: include_graph.py [CORE_DIR]"""
import os
import re
import sys

core = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "core")
folders = sorted(d for d in os.listdir(core) if os.path.isdir(os.path.join(core, d)))
edges = {f: set() for f in folders}
include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')
for f in folders:
    for root, _, files in os.walk(os.path.join(core, f)):
        for name in files:
            if not name.endswith((".cpp", ".h", ".in")):
                continue
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as src:
                for line in src:
                    m = include.match(line)
                    if m and m.group(1) in edges and m.group(1) != f:
                        edges[f].add(m.group(1))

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
print(f"{len(folders)} folders, {sum(len(e) for e in edges.values())} edges, {len(cycles)} cycles")
sys.exit(1 if cycles else 0)
