#!/usr/bin/env python3
"""Prints the include graph between the core's folders and fails when it has a cycle, or when a
folder includes another folder's private header.

A folder's file that includes "other/...", <other/...> or a relative path that reaches another
folder's file ("../other/...") makes an edge folder -> other. Tests
and fuzzers count too: they are built inside their folder. Other folders include only
"other/other.h", the folder's public header; tests, fuzzers and benchmarks may also include the
shared test fixtures ("test_*.h", "*_test.h", "fuzz_input.h"). The folders named after --users
(the front end, the tools, tests/ and bench/) are held to the same rule when they include the
core, without being part of the graph; the few includes that may reach further are listed in
EXEMPT with the reason, and an entry that no longer matches an include fails too.
Usage: include_graph.py [CORE_DIR] [--users DIR ...]"""
import os
import re
import sys

args = sys.argv[1:]
users = args[args.index("--users") + 1:] if "--users" in args else []
args = args[:args.index("--users")] if "--users" in args else args
core = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..", "core")
folders = sorted(d for d in os.listdir(core) if os.path.isdir(os.path.join(core, d)))
edges = {f: set() for f in folders}
include = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
core_root = os.path.realpath(core)


def target(path, quoted, spelled):
    """The (folder, header) an include names, or None: "other/x.h" and <other/x.h> name a core
    folder by their first part; a quoted path with ".." parts ("../tiles/geometry.h",
    "../../core/tiles/geometry.h") names the file it reaches from the including file, when that
    lies in the core."""
    if quoted and ".." in spelled.split("/"):
        reached = os.path.realpath(os.path.join(os.path.dirname(path), spelled))
        if os.path.commonpath([reached, core_root]) != core_root or reached == core_root:
            return None
        parts = os.path.relpath(reached, core_root).replace(os.sep, "/").split("/", 1)
        return (parts[0], parts[1]) if len(parts) == 2 else None
    parts = spelled.split("/", 1)
    return (parts[0], parts[1]) if len(parts) == 2 else None
# Files whose includes are still to move to the public headers (none now).
PENDING = set()
# (file, header) pairs allowed past a public header, each with the reason.
EXEMPT = {
    ("tests/explain/explain_at_test.cpp", "runtime/dispatch.h"):
        "applies commands with dispatch() on a test loop, as the runtime's own tests do",
    ("tests/explain/explain_tide_test.cpp", "runtime/dispatch.h"):
        "applies commands with dispatch() on a test loop, as the runtime's own tests do",
}
private, waiting, used = [], [], set()


def fixture(header):
    return header.startswith("test_") or header.endswith("_test.h") or header == "fuzz_input.h"


def test_file(name):
    return name.endswith(("_test.cpp", "_fuzz.cpp", "_bench.cpp")) or name.startswith("bench_") or fixture(name)


def scan(top, f, base):
    """Checks the includes of the files under TOP, which belong to folder F (None: a user)."""
    for root, _, files in os.walk(top):
        for name in files:
            if not name.endswith((".cpp", ".h", ".in")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, base).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as src:
                for number, line in enumerate(src, 1):
                    m = include.match(line)
                    if not m:
                        continue
                    named = target(path, m.group(1) is not None, m.group(1) or m.group(2))
                    if not named:
                        continue
                    other, header = named
                    if other not in edges or other == f:
                        continue
                    if f is not None:
                        edges[f].add(other)
                    if header == other + ".h" or (fixture(header) and test_file(name)):
                        continue
                    if (rel, f"{other}/{header}") in EXEMPT:
                        used.add((rel, f"{other}/{header}"))
                        continue
                    (waiting if rel in PENDING else private).append(f"{rel}:{number}: {other}/{header}")


for f in folders:
    scan(os.path.join(core, f), f, core)
for u in users:
    scan(u, None, os.path.dirname(os.path.abspath(u)))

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
# Only checked when the exempt files were scanned (the fixtures' runs scan other trees).
scanned = {top for top in ("tests", "bench") if any(os.path.basename(os.path.normpath(u)) == top for u in users)}
stale = sorted(k for k in EXEMPT if k not in used and k[0].split("/")[0] in scanned)
for file, header in stale:
    print(f"exempt include no longer there, take it off the list: {file}: {header}")
print(f"{len(folders)} folders, {sum(len(e) for e in edges.values())} edges, {len(cycles)} cycles, "
      f"{len(private)} private includes")
sys.exit(1 if cycles or private or stale else 0)
