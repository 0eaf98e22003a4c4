#!/usr/bin/env python3
"""The notices shown in Settings > About name exactly the libraries the programs are made of.

usage: notices.py NOTICES SOURCE_ROOT PROGRAM...

A program is made of the shared libraries it needs (its ELF NEEDED entries) and of the
header-only libraries its own sources include. Each is traced to the Debian source package
that provides it (dpkg), and every notice's "Source:" line names Debian source packages. The
check fails when a library the programs use has no notice, or when a notice names nothing
the programs use.
"""
import os
import re
import subprocess
import sys

# The C and C++ runtime and the kernel's headers come with the compiler and the system.
SYSTEM = {"glibc", "gcc-12", "linux"}
PROGRAM_FOLDERS = ("core", "app", "platform", "qml", "tools")
INCLUDE_ROOTS = ("/usr/include", "/usr/include/x86_64-linux-gnu", "/usr/include/aarch64-linux-gnu")


def notices(path):
    """{title: [source packages]} of each entry that names its Debian sources."""
    out, title, text = {}, None, ""
    for line in open(path, encoding="utf-8"):
        if line.strip() and not line[0].isspace():
            if title:
                out[title] = text
            title, text = line.strip(), ""
        elif title:
            text += " " + line.strip()
    if title:
        out[title] = text
    result = {}
    for title, text in out.items():
        m = re.search(r"Source: ([^.]+(?:\.[0-9][^.,]*)*)\.", text)
        if m:
            result[title] = [s.strip() for s in m.group(1).split(",")]
    return result


def needed(program):
    text = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", text)


def multiarch(program):
    """The Debian multiarch folder of the program's own machine (the arm64 build has its own)."""
    text = subprocess.run(["readelf", "-h", program], capture_output=True, text=True, check=True).stdout
    return "aarch64-linux-gnu" if "AArch64" in text else "x86_64-linux-gnu"


def owners(patterns):
    """{pattern: binary package} for the files dpkg knows."""
    if not patterns:
        return {}
    run = subprocess.run(["dpkg", "-S", *patterns], capture_output=True, text=True)
    found = {}
    for line in run.stdout.splitlines():
        pkgs, _, path = line.partition(": ")
        for p in patterns:
            if path.endswith(p.lstrip("*")) and p not in found:
                found[p] = pkgs.split(",")[0].strip()
    return found


def source_of(package):
    run = subprocess.run(["dpkg-query", "-W", "-f=${source:Package}\n", package],
                         capture_output=True, text=True, check=True)
    return run.stdout.splitlines()[0].strip()


def program_sources(root):
    for folder in PROGRAM_FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if d not in ("tests", "e2etests", "picturetests", "fuzz", "testdata", "checks")]
            for f in files:
                if f.endswith((".cpp", ".h")) and not re.search(r"_(test|fuzz)\.(cpp|h)$|^test_", f):
                    yield os.path.join(base, f)


def included_packages(root):
    """Binary packages of the system headers the programs' own sources include."""
    headers = set()
    for path in program_sources(root):
        for m in re.finditer(r'^\s*#\s*include\s*<([^>]+)>', open(path, encoding="utf-8", errors="replace").read(), re.M):
            headers.add(m.group(1))
    files = []
    for h in sorted(headers):
        for inc in INCLUDE_ROOTS:
            f = os.path.join(inc, h)
            if os.path.isfile(f):
                files.append(os.path.realpath(f) if not os.path.islink(f) else f)
                break
    return set(owners(files).values())


def main():
    notices_file, root, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
    used = {}  # source package -> what brought it in
    libs = sorted({f"*/{multiarch(p)}/{n}" for p in programs for n in needed(p)})
    by_lib = owners(libs)
    # The arm64 build's ecCodes is unpacked from its .debs (scripts/setup-arm64), not installed:
    # its package is the one of its amd64 twin.
    twins = {lib.replace("/aarch64-linux-gnu/", "/x86_64-linux-gnu/"): lib for lib in libs
             if lib not in by_lib and "/aarch64-linux-gnu/" in lib}
    for twin, pkg in owners(list(twins)).items():
        by_lib[twins[twin]] = pkg
    for lib in libs:
        if lib not in by_lib:
            print(f"no Debian package provides {lib}")
            return 1
        used.setdefault(source_of(by_lib[lib]), []).append(lib.rsplit("/", 1)[1])
    for pkg in sorted(included_packages(root)):
        used.setdefault(source_of(pkg), []).append(pkg + " (headers)")
    named = notices(notices_file)
    failures = []
    all_named = {s for srcs in named.values() for s in srcs}
    for src, why in sorted(used.items()):
        if src not in SYSTEM and src not in all_named:
            failures.append(f"no notice for {src} (the programs use {', '.join(why)})")
    for title, srcs in named.items():
        if all(s.startswith("fonts-") for s in srcs):
            continue  # a typeface the window draws with, not a library
        if not any(s in used for s in srcs):
            failures.append(f"the notice \"{title}\" names {', '.join(srcs)}, which no program uses")
    for f in failures:
        print(f)
    if not failures:
        print(f"{len(named)} notices, {len(used)} source packages used by {len(programs)} programs: all named")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
