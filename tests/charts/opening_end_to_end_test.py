"""The charts folder and the chart area through `navorin-tools core-shell` against nginx on
127.0.0.1 (test CA): an area wholly inside a chart's outline lists, gets and removes that chart;
a damaged chart set is built again at opening (or said to be unusable), with words while it is,
whether the damage is in its length or inside the file; a read-only charts folder shows its set
and says that nothing can be saved there; a check for new charts asked for while the folder
opens is done after it; a catalogue answer broken off mid-transfer is told as such."""
import contextlib
import json
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from https_server import Nginx, TestCA  # noqa: E402
import process_group  # noqa: E402
import end_to_end_test as e2e  # noqa: E402
import read_only_mount  # noqa: E402
from end_to_end_test import Shell, catalogue, check, coverage_ring, failures, finish, good_cell  # noqa: E402

CELL = e2e.CELL
TITLE = "Chesapeake Bay & Annapolis"
# Inside the cell's coverage, with none of the coverage's vertices in it.
INSIDE = dict(cmd="charts_set_area", west=-76.50, south=38.95, east=-76.44, north=38.99)
AREA = [INSIDE["west"], INSIDE["south"], INSIDE["east"], INSIDE["north"]]


def catalogue_checks(srv):
    return sum(1 for line in srv.ranges() if "/ENCs/ENCProdCat.xml" in line)


def is_sqlite(path):
    with open(path, "rb") as f:
        return f.read(16) == b"SQLite format 3\x00"


REBUILDING = "The charts were damaged: preparing them again"


def page_size(path):
    with open(path, "rb") as f:
        head = f.read(100)
    n = int.from_bytes(head[16:18], "big")
    return 65536 if n == 1 else n


def overwrite_pages(path, pages, seed):
    size = page_size(path)
    rng = random.Random(seed)
    with open(path, "r+b") as f:
        for p in pages:
            f.seek((p - 1) * size)
            f.write(bytes(rng.randrange(256) for _ in range(size)))


def damage_inside(kind, path):
    """Damage that leaves the file's length as its header gives it."""
    if kind == "cut at the tail":
        with open(path, "r+b") as f:
            f.truncate(os.path.getsize(path) - page_size(path))
        return
    if kind in ("an empty tiles table", "rows deleted", "garbage tile data"):
        db = sqlite3.connect(path)
        if kind == "an empty tiles table":
            db.execute("DELETE FROM tiles")
        elif kind == "rows deleted":
            db.execute("DELETE FROM tiles WHERE rowid % 3 = 0")
        else:
            rowids = [r[0] for r in db.execute("SELECT rowid FROM tiles ORDER BY rowid")]
            junk = random.Random(7)
            db.execute("UPDATE tiles SET tile_data = ? WHERE rowid = ?",
                       (bytes(junk.randrange(256) for _ in range(300)), rowids[len(rowids) // 2]))
            db.execute("UPDATE tiles SET tile_data = ? WHERE rowid = ?",
                       (b"\x1f\x8b\x08\x00" + bytes(junk.randrange(256) for _ in range(300)), rowids[-1]))
        db.commit()
        db.close()
        return
    if kind == "random middle pages":
        count = os.path.getsize(path) // page_size(path)
        rng = random.Random(11)
        overwrite_pages(path, sorted(rng.sample(range(count // 4, 3 * count // 4), max(3, count // 20))), 12)
        return
    if kind == "a malformed objects table":
        db = sqlite3.connect(path)
        root = db.execute("SELECT rootpage FROM sqlite_master WHERE name = 'objects'").fetchone()[0]
        db.close()
        overwrite_pages(path, [root], 13)
        return
    raise ValueError(kind)


def read_only_view(folder):
    """A process holding a private mount namespace in which `folder` is mounted read-only;
    None when this machine does not allow it (then the test says so and fails)."""
    holder, why = read_only_mount.hold(folder)
    if not holder:
        check(False, why)
    return holder


class NamespacedShell(Shell):
    def __init__(self, charts, base, ca, holder):
        env = dict(os.environ, NAVORIN_CHART_SERVER=base, NAVORIN_CHART_CA_FILE=ca)
        self.p = subprocess.Popen(read_only_mount.inside(holder) + [e2e.TOOLS, "core-shell", "--charts",
                                   charts], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1, env=env)


@contextlib.contextmanager
def read_only_shell(folder, base, ca):
    """core-shell on `folder` mounted read-only; None when the mount can't be made. Both end
    with the block, whatever its result."""
    holder = read_only_view(folder)
    if not holder:
        yield None
        return
    shell = None
    try:
        shell = NamespacedShell(folder, base, ca, holder)
        yield shell
    finally:
        if shell:
            shell.close()
        process_group.kill(holder)


def main():
    if not os.path.isfile(os.path.join(CELL, "US4MD81M.000")):
        print("NAVORIN_SHARED_DATA does not hold enc/US4MD81M")
        return 1
    tmp = tempfile.mkdtemp(prefix="charts-opening-")
    ca = TestCA(os.path.join(tmp, "ca"))
    www = os.path.join(tmp, "www")
    encs = os.path.join(www, "ENCs")
    os.makedirs(encs)
    # The catalogue trickles from this one, so that the test can break it off midway.
    slow = "location = /ENCs/ENCProdCat.xml { limit_rate 16k; }"
    srv = Nginx(os.path.join(tmp, "nginx"), www, {"good": ca.leaf("good"), "slow": ca.leaf("slow")},
                extra={"slow": slow})
    ring = coverage_ring()
    base = srv.base("good")
    cat_path = os.path.join(encs, "ENCProdCat.xml")
    shell = None

    def serve(text):
        with open(cat_path, "w") as f:
            f.write(text)

    try:
        srv.start()
        good = good_cell(encs, base, ring, TITLE)
        good_text = catalogue([good])
        serve(good_text)
        inside = [INSIDE["west"] < p[0] < INSIDE["east"] and INSIDE["south"] < p[1] < INSIDE["north"] for p in ring]
        check(not any(inside), "the area holds none of the coverage's vertices")

        # ---- An area inside the chart's outline: listed to get, got, then listed to remove.
        charts = os.path.join(tmp, "charts")
        shell = Shell(charts, base, ca.cert)
        shell.wait(lambda c: c["job"] is None and os.path.exists(os.path.join(charts, "noaa-catalogue.xml")),
                   "the first catalogue check")
        shell.send(INSIDE)
        c = shell.wait(lambda c: c["get_count"] == 1, "the chart to get inside its outline",
                       timeout=10)
        check(c["groups"] and c["groups"][0]["entries"][0]["title"] == TITLE and c["get_count"] == 1,
              f"inside the outline, not installed: {json.dumps(c['groups'])}")
        # Got through the whole outline's box, so that what follows does not hang on the above.
        xs = [p[0] for p in ring]
        ys = [p[1] for p in ring]
        shell.send(dict(cmd="charts_set_area", west=min(xs), south=min(ys), east=max(xs), north=max(ys)))
        shell.wait(lambda c: c["get_count"] == 1, "the chart to get in the outline's box", timeout=10)
        phases, c = shell.job("charts_get", "get")
        check(c["installed_count"] == 1 and c["chartset"] == "chartset-1", f"got ({c['last_error']})")
        # The list of the new area: the area is taken and the lists worked out again after it.
        v = shell.charts()["coverage_version"]
        shell.send(INSIDE)
        c = shell.wait(lambda c: c["area"] == AREA and c["coverage_version"] > v,
                       "the inside area's list", timeout=10)
        check(c["groups"] and c["groups"][0]["entries"][0]["status"] == "current" and c["remove_count"] == 1
              and c["get_count"] == 0, f"inside the outline, installed: {json.dumps(c['groups'])} "
                                       f"remove {c['remove_count']}")
        shell.close()
        shell = None

        # ---- A damaged chart set is built again when the folder opens.
        def damaged(kind, path, folder):
            if kind == "cut in half":
                with open(path, "r+b") as f:
                    f.truncate(os.path.getsize(path) // 2)
            elif kind == "zero length":
                open(path, "wb").close()
            elif kind == "a folder":
                os.unlink(path)
                os.mkdir(path)
            elif kind == "a link to another file":
                os.unlink(path)
                os.symlink(os.path.join(folder, "noaa-catalogue.xml"), path)
            elif kind == "a link to nothing":
                os.unlink(path)
                os.symlink(os.path.join(folder, "gone.mbtiles"), path)
            elif kind == "not a database":
                with open(path, "r+b") as f:
                    f.write(b"\0" * 4096)

        kinds = ["cut in half", "zero length", "a folder", "a link to another file", "a link to nothing",
                 "not a database"]
        for kind in kinds:
            folder = os.path.join(tmp, "damaged-" + kind.replace(" ", "-"))
            shutil.copytree(charts, folder, symlinks=True)
            damaged(kind, os.path.join(folder, "chartset-1.mbtiles"), folder)
            shell = Shell(folder, base, ca.cert)
            # The opening rebuilds the set, then checks the catalogue: between the two jobs none
            # runs, and the catalogue is not yet checked (seen on a slow machine).
            c = shell.wait(lambda c: c["job"] is None and c["chartset"] not in (None, "chartset-1")
                           and c["indicator"] != "yellow", f"a new chart set for one {kind}, checked", timeout=60)
            built = os.path.join(folder, (c["chartset"] or "none") + ".mbtiles")
            check(c["chartset"] == "chartset-2" and os.path.isfile(built) and not os.path.islink(built)
                  and is_sqlite(built) and c["last_error"] is None and c["indicator"] == "green",
                  f"chart set {kind}: {c['chartset']}, {c['indicator']} {c['indicator_text']}, {c['last_error']}")
            shell.close()
            shell = None

        # ---- Damaged inside, its length as the header says: found at opening or when the file is
        # read through, never shown up to date once found, and built again with words meanwhile.
        inside = ["cut at the tail", "an empty tiles table", "rows deleted", "garbage tile data",
                  "random middle pages", "a malformed objects table"]
        for kind in inside:
            folder = os.path.join(tmp, "inside-" + kind.replace(" ", "-"))
            shutil.copytree(charts, folder, symlinks=True)
            damage_inside(kind, os.path.join(folder, "chartset-1.mbtiles"))
            shell = Shell(folder, base, ca.cert)
            seen = []

            def rebuilt(c):
                if c["job"] and c["job"]["kind"] == "upgrade":
                    seen.append((c["indicator"], c["indicator_text"], c["chartset"]))
                return c["job"] is None and c["chartset"] not in (None, "chartset-1") and c["indicator"] != "yellow"

            c = shell.wait(rebuilt, f"a new chart set for {kind}", timeout=60)
            check(c["chartset"] == "chartset-2" and c["last_error"] is None and c["indicator"] == "green",
                  f"damaged inside, {kind}: {c['chartset']}, {c['indicator']} {c['indicator_text']}, {c['last_error']}")
            check(seen and all(s == ("yellow", REBUILDING, None) for s in seen),
                  f"damaged inside, {kind}: while it is built again: {sorted(set(map(str, seen)))}")
            shell.close()
            shell = None

        # ---- Damaged while in use: the window, told by the map that a tile can't be read, opens
        # the folder again, and the set is read through and built again.
        folder = os.path.join(tmp, "damaged-in-use")
        shutil.copytree(charts, folder, symlinks=True)
        shell = Shell(folder, base, ca.cert)
        shell.wait(lambda c: c["job"] is None and c["chartset"] == "chartset-1" and c["indicator"] == "green",
                   "the good set in use", timeout=60)
        damage_inside("garbage tile data", os.path.join(folder, "chartset-1.mbtiles"))
        shell.send(dict(cmd="charts_open", dir=folder))
        c = shell.wait(lambda c: c["job"] is None and c["chartset"] == "chartset-2", "the set built again", timeout=60)
        check(c["indicator"] == "green" and c["last_error"] is None,
              f"damaged in use: {c['chartset']}, {c['indicator']} {c['indicator_text']}, {c['last_error']}")
        shell.close()
        shell = None

        # ---- A read-only charts folder: the set in it is shown, and what can't be kept is said.
        folder = os.path.join(tmp, "read-only")
        shutil.copytree(charts, folder, symlinks=True)
        with read_only_shell(folder, base, ca.cert) as ro:
            if ro:
                before = sorted(os.listdir(folder))
                # The saved catalogue is read last in the opening: its "checked today" ends it.
                c = ro.wait(lambda c: c["installed_count"] == 1 and c["last_error"] and c["indicator"] == "green",
                            "the read-only folder", 30)
                words = (f"The charts folder {folder} can't be written to, so the charts on this device are shown as "
                         "they are: getting, updating or removing charts can't be saved there.")
                check(c["chartset"] == "chartset-1" and c["installed_count"] == 1 and c["indicator"] == "green"
                      and c["last_error"] == words,
                      f"read-only folder: {c['chartset']}, {c['installed_count']}, {c['indicator']} "
                      f"{c['indicator_text']}, {c['last_error']}")
                for cmd in ({"cmd": "charts_remove", "name": "US4MD81M"}, {"cmd": "charts_refresh"}):
                    ro.send(cmd)
                    # A later command's answer proves the first had its turn.
                    ro.send(INSIDE)
                    c = ro.wait(lambda c: c["area"] == AREA and c["job"] is None, "the area after " + cmd["cmd"], 30)
                    check(c["installed_count"] == 1 and c["chartset"] == "chartset-1" and c["last_error"] == words,
                          f"read-only folder, {cmd['cmd']}: {c['installed_count']}, {c['chartset']}, {c['last_error']}")
                    ro.send(dict(cmd="charts_set_area", west=0, south=0, east=1, north=1))
                check(sorted(os.listdir(folder)) == before, "read-only folder: nothing written")

        # Read-only and damaged: it can't be built again there, and the indicator says so.
        folder = os.path.join(tmp, "read-only-damaged")
        shutil.copytree(charts, folder, symlinks=True)
        damaged("cut in half", os.path.join(folder, "chartset-1.mbtiles"), folder)
        with read_only_shell(folder, base, ca.cert) as ro:
            if ro:
                c = ro.wait(lambda c: c["installed_count"] == 1 and c["indicator"] == "red", "the damaged set's words", 30)
                check(c["chartset"] is None and c["indicator_text"] == "Charts can't be shown: they couldn't be prepared "
                      "for the map" and "can't be saved there" in (c["last_error"] or ""),
                      f"read-only and damaged: {c['chartset']}, {c['indicator_text']}, {c['last_error']}")

        # Damaged, and the cell it would be built from can't be read: said, not "up to date".
        folder = os.path.join(tmp, "damaged-unbuildable")
        shutil.copytree(charts, folder, symlinks=True)
        damaged("cut in half", os.path.join(folder, "chartset-1.mbtiles"), folder)
        with open(os.path.join(folder, "cells", "US4MD81M", "US4MD81M.000"), "wb") as f:
            f.write(b"not a chart")
        shell = Shell(folder, base, ca.cert)
        c = shell.wait(lambda c: c["job"] is None and c["indicator"] == "red", "the unbuildable set's words", timeout=60)
        check(c["indicator"] == "red" and c["indicator_text"].startswith("Charts can't be shown")
              and c["chartset"] is None and c["last_error"], f"unbuildable chart set: {c['chartset']}, "
                                                             f"{c['indicator_text']}, {c['last_error']}")
        shell.close()
        shell = None

        # ---- A check for new charts asked for as the folder opens (here while it rebuilds the
        # chart set) is done once the opening has ended.
        folder = os.path.join(tmp, "refresh-at-opening")
        shutil.copytree(charts, folder, symlinks=True)
        os.unlink(os.path.join(folder, "chartset-1.style.json"))
        checks = catalogue_checks(srv)
        shell = Shell(folder, base, ca.cert)
        shell.send(dict(cmd="charts_refresh"))
        deadline = time.time() + 60
        while catalogue_checks(srv) == checks and time.time() < deadline:
            time.sleep(0.05)
        c = shell.wait(lambda c: c["job"] is None and c["chartset"] is not None, "the opening and the check")
        check(catalogue_checks(srv) == checks + 1 and c["last_error"] is None and c["chartset"] == "chartset-2",
              f"charts_refresh at opening: {catalogue_checks(srv) - checks} checks, {c['chartset']}, {c['last_error']}")
        shell.close()
        shell = None

        # ---- A catalogue answer broken off midway: the server was reached.
        serve(good_text.replace("</EncProductCatalog>", "<!-- " + "x" * (2 << 20) + " -->\n</EncProductCatalog>"))
        saved = os.path.join(charts, "noaa-catalogue.xml")
        before = open(saved, "rb").read()
        shell = Shell(charts, srv.base("slow"), ca.cert)
        shell.wait(lambda c: c["job"] is None and c["chartset"] == "chartset-1", "the folder before the cut")
        shell.send(dict(cmd="charts_refresh"))
        shell.wait(lambda c: c["job"] and c["job"]["bytes_done"] > 0, "the catalogue coming in", timeout=30)
        srv.vanish()
        c = shell.wait(lambda c: c["job"] is None, "the end of the broken-off check", timeout=60)
        e = c["last_error"] or ""
        check(e.startswith("NOAA's answer was cut short while checking for new charts.") and "internet" not in e,
              f"catalogue broken off: {e}")
        check(open(saved, "rb").read() == before, "catalogue broken off: the saved catalogue is kept")
        shell.close()
        shell = None
    finally:
        if shell:
            shell.close()
        srv.stop()
    return finish(tmp)


if __name__ == "__main__":
    sys.exit(main())
