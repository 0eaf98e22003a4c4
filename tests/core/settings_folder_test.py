#!/usr/bin/env python3
"""One settings folder, one running core: a second `navorin-tools core-shell` on a folder in use
(named directly or through a symbolic link) is refused with words and writes nothing there;
the first copy's lock goes when it is killed; a missing settings folder is made."""
import os
import signal
import stat
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from shell_driver import CoreShell  # noqa: E402
from checks import check, result  # noqa: E402

IN_USE = "is in use by another running copy of Tidelark Navorin"


def marker(lat, name):
    return {"cmd": "marker_add", "lat": lat, "lon": -122.4, "icon": "rock", "name": name}


def names(doc):
    return sorted(m["name"] for m in doc["markers"])


def snapshot(folder):
    """Every file below folder with its bytes (the lock file aside: it stays empty)."""
    out = {}
    for root, _, files in os.walk(folder):
        for f in files:
            path = os.path.join(root, f)
            with open(path, "rb") as h:
                out[os.path.relpath(path, folder)] = h.read()
    return out


with tempfile.TemporaryDirectory() as tmp:
    # A missing folder (two levels) is made, private, and the settings open in it.
    fresh = os.path.join(tmp, "new", "boat", "settings.db")
    shell = CoreShell(["--settings", fresh])
    doc = shell.until(lambda d: d["settings"]["ready"], 30)
    check(doc["settings"]["ready"] and doc["settings"]["last_error"] is None,
          "a missing settings folder is made: %r" % doc["settings"]["last_error"])
    check(stat.S_IMODE(os.stat(os.path.dirname(fresh)).st_mode) == 0o700, "the made folder is private")
    shell.close()

    folder = os.path.join(tmp, "boat")
    os.mkdir(folder)
    db = os.path.join(folder, "settings.db")
    first = CoreShell(["--settings", db])
    for i, n in enumerate(["M1", "M2"]):
        first.send(marker(47.0 + i / 100, n))
    doc = first.until(lambda d: len(d["markers"]) == 2, 30)
    check(names(doc) == ["M1", "M2"], "the first copy keeps its markers")
    before = snapshot(folder)

    link = os.path.join(tmp, "link")
    os.symlink(folder, link)
    for label, path in [("named as it is", db), ("through a symbolic link", os.path.join(link, "settings.db"))]:
        second = CoreShell(["--settings", path])
        second.send(marker(48.0, "X1"))
        second.send({"cmd": "settings_set", "key": "boat.safety_depth", "value": 9})
        # The timer shows once the commands before it have run.
        second.send({"cmd": "timer_set", "seconds": 77})
        doc = second.until(lambda d: d["timer"]["length_s"] == 77, 30)
        settings = doc["settings"]
        check(not settings["ready"] and IN_USE in (settings["last_error"] or ""),
              "a second copy %s is refused with words: %r" % (label, settings["last_error"]))
        check(IN_USE in (doc["saved_error"] or "") and doc["markers"] == [],
              "its marker is refused with words: %r" % doc["saved_error"])
        second.close()
        check(snapshot(folder) == before, "a second copy %s writes nothing in the folder" % label)

    # The first copy goes on, and dies without a word: the next copy takes the folder over.
    first.send(marker(47.05, "M3"))
    first.until(lambda d: len(d["markers"]) == 3, 30)
    os.kill(first.p.pid, signal.SIGKILL)
    first.p.wait()
    third = CoreShell(["--settings", db])
    doc = third.until(lambda d: d["settings"]["ready"] and len(d["markers"]) == 3, 30)
    check(doc["settings"]["ready"] and names(doc) == ["M1", "M2", "M3"],
          "after the first copy is killed the next opens the folder: %r %r" % (doc["settings"]["last_error"], names(doc)))
    third.close()

sys.exit(result())
