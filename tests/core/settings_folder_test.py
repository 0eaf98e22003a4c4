#!/usr/bin/env python3
"""One settings folder, one running core: a second `navorin-tools core-shell` on a folder in use
(named directly, through a folder or file link, or after its lock file was deleted or replaced)
is refused with words and writes nothing there; the first copy's lock goes when it is killed;
a lock file that can't be locked leaves the stored settings in force and unwritten; a missing
settings folder is made."""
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
            if f.startswith("settings.lock"):
                continue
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
    elsewhere = os.path.join(tmp, "elsewhere")
    os.mkdir(elsewhere)
    os.symlink(db, os.path.join(elsewhere, "settings.db"))
    lock = os.path.join(folder, "settings.lock")

    def replace_lock(make):
        def run():
            if os.path.islink(lock) or not os.path.isdir(lock):
                os.remove(lock)
            else:
                os.rmdir(lock)
            make()
        return run

    for label, path, meanwhile in [
            ("named as it is", db, None),
            ("through a symbolic link", os.path.join(link, "settings.db"), None),
            ("through a file link from another folder", os.path.join(elsewhere, "settings.db"), None),
            ("after its lock file was deleted", db, lambda: os.remove(lock)),
            ("after its lock file was replaced by a folder", db, lambda: os.mkdir(lock)),
            ("after its lock file was replaced by a link", db,
             replace_lock(lambda: os.symlink(os.path.join(tmp, "nowhere"), lock)))]:
        if meanwhile:
            meanwhile()
        second = CoreShell(["--settings", path])
        second.send(marker(48.0, "X1"))
        second.send({"cmd": "settings_set", "key": "boat.safety_depth", "value": 9})
        # The timer shows once the commands before it have run; the marker, saved in the queue
        # of file work, once its refusal is told.
        second.send({"cmd": "timer_set", "seconds": 77})
        doc = second.until(lambda d: d["timer"]["length_s"] == 77 and d["saved_error"], 30)
        settings = doc["settings"]
        check(not settings["ready"] and IN_USE in (settings["last_error"] or ""),
              "a second copy %s is refused with words: %r" % (label, settings["last_error"]))
        check(IN_USE in (doc["saved_error"] or "") and doc["markers"] == [],
              "its marker is refused with words: %r" % doc["saved_error"])
        second.close()
        check(snapshot(folder) == before, "a second copy %s writes nothing in the folder" % label)

    # A track that can't be kept is refused when it starts.
    second = CoreShell(["--settings", db])
    second.send({"cmd": "track_start"})
    second.send({"cmd": "timer_set", "seconds": 79})
    doc = second.until(lambda d: d["timer"]["length_s"] == 79 and d["saved_error"], 30)
    check(doc["track_recording"] is None and (doc["saved_error"] or "").startswith("Couldn't start the track: ")
          and IN_USE in doc["saved_error"], "a second copy's track is refused with words: %r" % doc["saved_error"])
    second.close()

    os.remove(lock)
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

    # A lock file an older release couldn't lock: what is stored is in force and stays as it is.
    third = CoreShell(["--settings", db])
    third.send({"cmd": "settings_set", "key": "boat.safety_depth", "value": 7.5})
    third.until(lambda d: d["settings"]["values"]["boat.safety_depth"] == 7.5, 30)
    third.close()
    for label, make in [("a folder", replace_lock(lambda: os.mkdir(lock))),
                        ("a link", replace_lock(lambda: os.symlink(db, lock)))]:
        make()
        before = snapshot(folder)
        odd = CoreShell(["--settings", db])
        odd.send({"cmd": "settings_set", "key": "boat.safety_depth", "value": 3})
        odd.send({"cmd": "timer_set", "seconds": 78})
        doc = odd.until(lambda d: d["timer"]["length_s"] == 78, 30)
        settings = doc["settings"]
        check(settings["ready"] and settings["values"]["boat.safety_depth"] == 7.5,
              "with %s in place of the lock file the stored settings are in force" % label)
        check("can't be locked (settings.lock there is %s" % ("a folder" if label == "a folder" else "a symbolic link")
              in (settings["last_error"] or "") and "can't be saved" in (settings["last_error"] or ""),
              "with %s in place of the lock file the settings say why they can't be saved: %r"
              % (label, settings["last_error"]))
        odd.close()
        # Readers mark their place in the write-ahead log's index (-shm), and a reader may find
        # the log itself made empty beside it (-wal of no bytes): neither holds any data.
        def data(files):
            return {k: v for k, v in files.items() if not k.endswith("-shm") and not (k.endswith("-wal") and not v)}
        after, before = data(snapshot(folder)), data(before)
        check(after == before, "with %s in place of the lock file the settings stay as they are: %r"
              % (label, sorted(k for k in set(after) | set(before) if after.get(k) != before.get(k))))

sys.exit(result())
