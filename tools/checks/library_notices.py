#!/usr/bin/env python3
"""The notices of every library the window loads, with the licence texts of their Debian packages.

usage: library_notices.py write|check NOTICES PROGRAM

The window is run as a board runs it (on a virtual display of its own, drawing with OpenGL),
and what it has mapped once it has drawn is read from /proc: the whole closure of its shared
libraries, Qt's plugins and the GL driver among them. On a board it draws on eglfs with touch
through libinput or evdev, which a desktop never loads; those plugins' closure is added. Each
library is traced to its Debian binary and source package, and each source package gets one
entry holding the package's copyright file, followed by the common licence texts that those
files refer to.

write: (re)writes NOTICES. check: fails when a loaded library's source package has no entry,
or its entry's text is not the package's copyright file (the notices are out of date).
"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from notices import multiarch, needed  # noqa: E402

BOARD_PLUGINS = ("platforms/libqeglfs.so", "egldeviceintegrations/libqeglfs-kms-integration.so",
                 "generic/libqlibinputplugin.so", "generic/libqevdevtouchplugin.so")
# The pages whose components import QML modules of their own (Shapes, Dialogs, ...).
PAGES = ("chart", "dashboard", "storage", "settings/about")
COMMON = "/usr/share/common-licenses/"
HEADING = "=== "


def loaded_by_window(program, page):
    """The shared objects the running window has mapped, once it has drawn page."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(program)))
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=tmp,
                   NAVORIN_CHART_SERVER="https://127.0.0.1:9", NAVORIN_FORECAST_SERVER="https://127.0.0.1:9")
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "800x480x24", "-nolisten", "tcp"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        window = None
        try:
            env["DISPLAY"] = ":" + xvfb.stdout.readline().strip()
            args = [program, "--settings", os.path.join(tmp, "settings.db"), "--charts", os.path.join(tmp, "charts"),
                    "--size", "800x480", "--page", page]
            window = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=root)
            # A second copy returns once the first has drawn and saved its picture; until the
            # first is listening, it finds no copy running.
            for _ in range(240):
                grab = subprocess.run([program, "--settings", os.path.join(tmp, "settings.db"),
                                       "--grab", os.path.join(tmp, "drawn.png")],
                                      env=env, capture_output=True, text=True, timeout=120, cwd=root)
                if "no copy is running" not in grab.stdout + grab.stderr or window.poll() is not None:
                    break
                time.sleep(0.25)
            if grab.returncode != 0 or not os.path.exists(os.path.join(tmp, "drawn.png")):
                raise SystemExit(f"the window did not draw: {grab.stdout}{grab.stderr}")
            with open(f"/proc/{window.pid}/maps") as maps:
                paths = {line.split(None, 5)[5].strip() for line in maps if len(line.split(None, 5)) == 6}
        finally:
            if window:
                window.kill()
                window.wait()
            xvfb.kill()
            xvfb.wait()
    build = os.path.realpath(root)
    return {p for p in paths if re.search(r"\.so(\.|$)", p) and not os.path.realpath(p).startswith(build + "/")}


def needed_closure(start, arch):
    """start and every library it needs, found in the system's library folders."""
    folders = [f"/usr/lib/{arch}", f"/lib/{arch}", "/usr/lib", "/lib"]
    for path in start:
        if not os.path.exists(path):
            raise SystemExit(f"the board's plugin {path} is not installed")
    seen, todo = set(), list(start)
    while todo:
        path = todo.pop()
        if path in seen or not os.path.exists(path):
            continue
        seen.add(path)
        for name in needed(path):
            for folder in folders:
                if os.path.exists(os.path.join(folder, name)):
                    todo.append(os.path.join(folder, name))
                    break
    return seen


def package_of(path):
    """The Debian binary package that holds path (merged /usr: try both spellings)."""
    for p in dict.fromkeys([path, os.path.realpath(path), re.sub(r"^/usr/lib/", "/lib/", path),
                            re.sub(r"^/usr/lib/", "/lib/", os.path.realpath(path))]):
        run = subprocess.run(["dpkg", "-S", p], capture_output=True, text=True)
        if run.returncode == 0:
            # "libfoo1:amd64: /usr/lib/..." (the arch is kept: the arm64 twin may be installed too)
            return run.stdout.splitlines()[0].rsplit(": ", 1)[0].split(",")[0].strip()
    return None


def source_of(package):
    run = subprocess.run(["dpkg-query", "-W", "-f=${source:Package}", package], capture_output=True, text=True)
    return run.stdout.strip() or None


def collect(program):
    arch = multiarch(program)
    plugins = f"/usr/lib/{arch}/qt6/plugins/"
    libraries = set().union(*(loaded_by_window(program, page) for page in PAGES))
    libraries |= needed_closure([plugins + p for p in BOARD_PLUGINS], arch)
    sources, missing = {}, []
    for lib in sorted({os.path.realpath(l) for l in libraries}):
        package = package_of(lib)
        source = package and source_of(package)
        if not source:
            missing.append(lib)
            continue
        entry = sources.setdefault(source, {"packages": set(), "libraries": set()})
        entry["packages"].add(package.split(":")[0])
        entry["libraries"].add(os.path.basename(lib))
    return sources, missing


def copyright_text(packages):
    for package in sorted(packages):
        path = f"/usr/share/doc/{package}/copyright"
        if os.path.isfile(path):
            return open(path, encoding="utf-8", errors="replace").read().rstrip() + "\n"
    return None


def common_licences(texts):
    names = set()
    for text in texts:
        for m in re.findall(re.escape(COMMON) + r"([A-Za-z0-9.+_-]+)", text):
            # "GPL" and the like are links to the current version's text: that text is the one named
            path = os.path.realpath(COMMON + m.rstrip(".,;:)"))
            if path.startswith(COMMON) and os.path.isfile(path):
                names.add(os.path.basename(path))
    return {n: open(COMMON + n, encoding="utf-8").read().rstrip() + "\n" for n in sorted(names)}


def write(notices, sources):
    out = ["The libraries this program loads, each with the copyright and licence file of the",
           "Debian 12 package that provides it, then the full texts of the common licences those",
           "files refer to. Made by tools/checks/library_notices.py.", ""]
    texts = []
    for source in sorted(sources):
        entry = sources[source]
        text = copyright_text(entry["packages"])
        texts.append(text or "")
        out += [f"{HEADING}{source}", "Libraries: " + ", ".join(sorted(entry["libraries"])),
                "Packages: " + ", ".join(sorted(entry["packages"])), "", text or "(no copyright file)", ""]
    for name, text in common_licences(texts).items():
        out += [f"{HEADING}{name} (common licence)", "", text, ""]
    with open(notices + ".part", "w", encoding="utf-8") as f:
        f.write("\n".join(out).rstrip() + "\n")
    os.replace(notices + ".part", notices)


def entries(notices):
    """{title: text after its Libraries/Packages lines} of NOTICES."""
    found, title, lines = {}, None, []
    for line in open(notices, encoding="utf-8"):
        if line.startswith(HEADING):
            if title:
                found[title] = "".join(lines)
            title, lines = line[len(HEADING):].strip(), []
        elif title and not line.startswith(("Libraries: ", "Packages: ")):
            lines.append(line)
    if title:
        found[title] = "".join(lines)
    return found


def squash(text):
    return " ".join(text.split())


def check(notices, sources):
    have = entries(notices)
    failures = []
    texts = []
    for source, entry in sorted(sources.items()):
        text = copyright_text(entry["packages"])
        texts.append(text or "")
        libs = ", ".join(sorted(entry["libraries"]))
        if source not in have:
            failures.append(f"no notice for {source} (the window loads {libs})")
        elif not text:
            failures.append(f"{source} has no copyright file in /usr/share/doc ({', '.join(sorted(entry['packages']))})")
        elif squash(have[source]) != squash(text):
            failures.append(f"the notice of {source} is not its package's copyright file")
    for name in common_licences(texts):
        if f"{name} (common licence)" not in have:
            failures.append(f"no text of the common licence {name}")
    return failures


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("write", "check"):
        print(__doc__)
        return 2
    mode, notices, program = sys.argv[1], sys.argv[2], os.path.abspath(sys.argv[3])
    sources, missing = collect(program)
    for lib in missing:
        print(f"no Debian package provides {lib}")
    if mode == "write":
        write(notices, sources)
        print(f"{len(sources)} source packages written to {notices}")
        return 1 if missing else 0
    failures = check(notices, sources)
    for f in failures:
        print(f)
    if missing or failures:
        print(f"run: {sys.argv[0]} write {notices} {program}")
        return 1
    print(f"{len(sources)} source packages of the loaded libraries, each with its licence text")
    return 0


if __name__ == "__main__":
    sys.exit(main())
