"""The chart manager page in the real window, end to end: a real HTTPS server on 127.0.0.1
(nginx, test CA) serves a NOAA-style catalogue and the zipped US4MD81M. The program opens the
page over Annapolis (--open-charts), gets the chart (--charts-get), checks for and installs an
update, and removes it, each step driven through taps on the page and saved as a picture.
Then the program is killed with SIGKILL while it downloads, installs and builds, and started
again: charts.db, the cell folders and the page agree, and Get completes.
Needs NAVORIN_PROGRAM and NAVORIN_SHARED_DATA; pictures go to NAVORIN_PICTURE_FOLDER."""
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from https_server import Nginx, TestCA  # noqa: E402
import read_only_mount  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checks import check, failures  # noqa: E402

PROGRAM = os.environ["NAVORIN_PROGRAM"]
CELL = os.path.join(os.environ["NAVORIN_SHARED_DATA"], "enc", "US4MD81M")
OUT = os.environ.get("NAVORIN_PICTURE_FOLDER") or tempfile.mkdtemp(prefix="chart-manager-shots-")
OGRINFO = os.environ.get("NAVORIN_OGRINFO", "ogrinfo")


def coverage_ring():
    """The cell's data coverage (M_COVR, CATCOV=1) as GDAL reads it: the catalogue's panel."""
    out = subprocess.run([OGRINFO, "-ro", "-al", "-q", "-where", "CATCOV=1", os.path.join(CELL, "US4MD81M.000"), "M_COVR"],
                         check=True, capture_output=True, text=True).stdout
    wkt = next(line.strip() for line in out.splitlines() if line.strip().startswith("POLYGON"))
    first = wkt[wkt.index("((") + 2:].split(")")[0]
    return [tuple(float(v) for v in pair.split()) for pair in first.split(",")]



def wait_for(pred, what, timeout=120, step=0.05):
    deadline = time.time() + timeout
    while time.time() < deadline:
        v = pred()
        if v:
            return v
        time.sleep(step)
    check(False, "timed out waiting for " + what)
    return None


def cell_zip(path, updates):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for k in range(0, updates + 1):
            z.write(os.path.join(CELL, f"US4MD81M.00{k}"), f"ENC_ROOT/US4MD81M/US4MD81M.00{k}")
    return os.path.getsize(path)


def catalogue(path, url, size, updn, ring, more=()):
    """A catalogue of US4MD81M, and of (name, url, size[, title]) cells more with the same outline."""
    verts = "".join(f"<vertex><lat>{lat}</lat><long>{lon}</long></vertex>" for lon, lat in ring)
    cells = [("US4MD81M", url, size)] + list(more)
    with open(path, "w") as f:
        f.write("<?xml version='1.0' encoding='UTF-8'?>\n<EncProductCatalog>")
        for name, u, sz, *title in cells:
            f.write(f"""<cell><name>{name}</name><lname>{title[0] if title else 'Chesapeake Bay - Annapolis'}</lname>
<cscale>40000</cscale><status>Active</status><edtn>31</edtn><updn>{updn}</updn><isdt>20240501</isdt>
<zipfile_location>{u}</zipfile_location><zipfile_size>{sz}</zipfile_size>
<cov><panel><panel_no>1</panel_no><type>CATCOV=1</type>{verts}</panel></cov></cell>""")
        f.write("</EncProductCatalog>\n")


def renamed_cell_zip(path, name, updates):
    """The NOAA cell's files under another cell name."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for k in range(0, updates + 1):
            z.write(os.path.join(CELL, f"US4MD81M.00{k}"), f"ENC_ROOT/{name}/{name}.00{k}")
    return os.path.getsize(path)


def installed(charts):
    db = os.path.join(charts, "charts.db")
    if not os.path.exists(db):
        return []
    c = sqlite3.connect(f"file:{db}?mode=ro", uri=True, timeout=5)
    try:
        return [tuple(r) for r in c.execute("SELECT name, edition, update_no FROM installed ORDER BY name")]
    except sqlite3.Error:
        return []
    finally:
        c.close()


def cell_folders(charts):
    d = os.path.join(charts, "cells")
    return sorted(os.listdir(d)) if os.path.isdir(d) else []


def current_set(charts):
    sets = [f for f in os.listdir(charts) if f.startswith("chartset-") and f.endswith(".style.json")
            and ".building." not in f] if os.path.isdir(charts) else []
    return sorted(sets, key=lambda f: int(f.split("-")[1].split(".")[0]))[-1:] or [None]


class Window:
    """One run of the program with its own settings, charts folder and runtime folder."""

    def __init__(self, tmp, env, size="1280x800"):
        self.tmp, self.env, self.size = tmp, env, size
        self.settings = os.path.join(tmp, "settings.db")
        self.charts = os.path.join(tmp, "charts")
        self.p = None

    def start(self, *extra, view="38.97,-76.47,8.4", inside=()):
        log = open(os.path.join(self.tmp, "program.log"), "a")
        # A sailor who has read the first-run notice and answered the boat Wi-Fi question.
        self.p = subprocess.Popen(list(inside) + [PROGRAM, "--settings", self.settings, "--charts", self.charts, "--size", self.size,
                                   "--set", "app.notice_accepted=true", "--set", "connections.boat_wifi_asked=true",
                                   "--view", view, "--open-charts"] + list(extra),
                                  env=self.env, stdout=log, stderr=log)
        # The running copy answers --grab once its window is up (and never overwrites a file).
        probe = os.path.join(self.tmp, "probe.png")

        def up():
            if os.path.exists(probe):
                os.remove(probe)
            return self.grab(probe, quiet=True)
        wait_for(up, "the window to show", timeout=120, step=0.3)
        self.started = time.time()

    def at(self, seconds):
        """Waits until `seconds` after the window showed."""
        time.sleep(max(0.0, self.started + seconds - time.time()))

    def grab(self, path, quiet=False):
        # The running copy never writes over a file: a picture of an earlier run goes first.
        if os.path.lexists(path):
            os.remove(path)
        r = subprocess.run([PROGRAM, "--settings", self.settings, "--grab", path], env=self.env,
                           capture_output=True, text=True, timeout=30)
        ok = r.returncode == 0 and os.path.exists(path)
        if not quiet:
            check(ok, "picture " + os.path.basename(path) + " " + r.stdout.strip())
        return ok

    def shot(self, name):
        return self.grab(os.path.join(OUT, name + ".png"))

    def stop(self):
        if self.p and self.p.poll() is None:
            self.p.send_signal(signal.SIGTERM)
            try:
                self.p.wait(30)
            except subprocess.TimeoutExpired:
                self.p.kill()
                self.p.wait()
        self.p = None

    def kill9(self):
        os.kill(self.p.pid, signal.SIGKILL)
        self.p.wait()
        self.p = None


def taps(*points, after=4):
    out = ["--tap-after", str(after)]
    for x, y in points:
        out += ["--tap", f"{x},{y}"]
    return out


# Where the page's controls stand in a 1280 × 800 window (88 px rail at the left): the action
# bar's List button with and without a Get button beside it, and the list's buttons.
LIST_ALONE = (980, 754)
LIST_WITH_GET = (913, 754)
REMOVE_BAD = (917, 730)
GET_WITH_LIST = (771, 754)
CHECK_NOW = (1200, 78)
UPDATE_ALL = (1070, 130)
REMOVE_HERE = (1070, 734)
REMOVE_YES = (1020, 734)


def folder_listing(top):
    return sorted((os.path.relpath(os.path.join(r, f), top), os.path.getsize(os.path.join(r, f)))
                  for r, _, files in os.walk(top) for f in files)


def agree(charts, what, killed=False):
    """charts.db and the cell folders say the same. Right after a kill the swap's own folders
    (NAME.installing, NAME.old, NAME.unrecorded) may stand beside them; the next start tidies
    them away, so after a start there are none."""
    rows = installed(charts)
    names = [r[0] for r in rows]
    folders = cell_folders(charts)
    work = [f for f in folders if "." in f]
    cells = [f for f in folders if "." not in f]
    if killed:
        print(f"     {what}: work folders left by the kill: {work}", flush=True)
    else:
        check(work == [], f"{what}: no work folders left ({work})")
    check(cells == names, f"{what}: cell folders {cells} match charts.db {names}")
    for n in cells:
        check(os.path.isfile(os.path.join(charts, "cells", n, n + ".000")), f"{what}: {n} is whole")
    return rows


def main():
    if not os.path.isfile(os.path.join(CELL, "US4MD81M.000")):
        print("NAVORIN_SHARED_DATA does not hold enc/US4MD81M")
        return 1
    tmp = tempfile.mkdtemp(prefix="chart-manager-window-")
    ca = TestCA(os.path.join(tmp, "ca"))
    www = os.path.join(tmp, "www")
    encs = os.path.join(www, "ENCs")
    os.makedirs(encs)
    srv = Nginx(os.path.join(tmp, "nginx"), www, {"good": ca.leaf("good")}, rate="250k")
    base = srv.base("good")
    zip_path = os.path.join(encs, "US4MD81M.zip")
    cat_path = os.path.join(encs, "ENCProdCat.xml")
    ring = coverage_ring()
    w = None
    try:
        srv.start()

        def run_folder(name):
            d = os.path.join(tmp, name)
            for sub in ("home", "runtime"):
                os.makedirs(os.path.join(d, sub), mode=0o700)
            env = dict(os.environ, HOME=os.path.join(d, "home"), XDG_RUNTIME_DIR=os.path.join(d, "runtime"),
                       QT_QPA_PLATFORM="offscreen", NAVORIN_CHART_SERVER=base, NAVORIN_CHART_CA_FILE=ca.cert)
            return d, env

        # NAVORIN_WINDOW_STEPS picks some of the parts below (a developer's shortcut); all by default.
        steps = os.environ.get("NAVORIN_WINDOW_STEPS", "main,kills,looks,cancel,unreadable,readonly").split(",")
        size3 = cell_zip(zip_path, 3)

        def with_chart(name):
            """A window over a charts folder that holds US4MD81M with update 3."""
            d, env = run_folder(name)
            catalogue(cat_path, base + "/ENCs/US4MD81M.zip", size3, 3, ring)
            w = Window(d, env)
            w.start("--charts-get")
            wait_for(lambda: installed(w.charts) == [("US4MD81M", 31, 3)] and current_set(w.charts)[0]
                     and not any(".building." in f for f in os.listdir(w.charts)), "the chart for " + name, timeout=180)
            w.stop()
            return d, env

        # ---- Get, Update, Remove
        if "main" in steps:
            size2 = cell_zip(zip_path, 2)
            catalogue(cat_path, base + "/slow/US4MD81M.zip", size2, 2, ring)
            d, env = run_folder("main")
            w = Window(d, env)
            w.start("--charts-get")
            # The page opens 1.5 s after start and Get is pressed at 3 s.
            w.at(2.6)
            w.shot("01-page-open")
            wait_for(lambda: os.path.exists(os.path.join(w.charts, "downloads", "US4MD81M.zip.part")), "the download to start")
            time.sleep(1.0)  # the state poll and a frame; the download takes several seconds more
            w.shot("02-get-progress")
            if wait_for(lambda: any(".building." in f for f in os.listdir(w.charts)), "the build to start", step=0.01):
                time.sleep(0.15)
                w.shot("02b-get-building")
            wait_for(lambda: current_set(w.charts)[0] and installed(w.charts), "the chart set", timeout=180)
            wait_for(lambda: not any(".building." in f for f in os.listdir(w.charts)), "the build's end")
            time.sleep(1.5)
            w.shot("03-installed")
            check(agree(w.charts, "after Get") == [("US4MD81M", 31, 2)], "US4MD81M edition 31 update 2 is installed")
            w.stop()

            w.start(*taps(LIST_ALONE))
            w.at(6)
            w.shot("04-installed-list")
            w.stop()

            # A newer update in the catalogue: Check now, then Update all charts.
            size3 = cell_zip(zip_path, 3)
            catalogue(cat_path, base + "/slow/US4MD81M.zip", size3, 3, ring)
            w.start(*taps(LIST_ALONE, CHECK_NOW, UPDATE_ALL))
            # Taps at 4 s (List), 6 s (Check now) and 8 s (Update all charts).
            w.at(7.4)
            w.shot("05-update-offered")
            wait_for(lambda: installed(w.charts) == [("US4MD81M", 31, 3)], "the update", timeout=180)
            wait_for(lambda: current_set(w.charts)[0] == "chartset-2.style.json", "the second chart set", timeout=180)
            time.sleep(1.5)
            w.shot("06-updated")
            agree(w.charts, "after Update")
            w.stop()

            # Remove the area's charts, after the question.
            w.start(*taps(LIST_ALONE, REMOVE_HERE, REMOVE_YES))
            w.at(7.4)
            w.shot("07-remove-question")
            wait_for(lambda: installed(w.charts) == [], "the removal", timeout=60)
            time.sleep(1.5)
            w.shot("08-removed")
            agree(w.charts, "after Remove")
            w.stop()

        # ---- Killed with SIGKILL during a Get, then started again
        if "kills" in steps:
            for stage in ("download", "install", "build"):
                d, env = run_folder("kill-" + stage)
                w = Window(d, env)
                url = base + ("/slow/" if stage == "download" else "/ENCs/") + "US4MD81M.zip"
                catalogue(cat_path, url, size3, 3, ring)
                w.start("--charts-get")
                part = os.path.join(w.charts, "downloads", "US4MD81M.zip.part")
                staging = os.path.join(w.charts, "cells", "US4MD81M.installing")
                if stage == "download":
                    hit = wait_for(lambda: os.path.exists(part) and os.path.getsize(part) > 200_000, "bytes to arrive")
                elif stage == "install":
                    hit = wait_for(lambda: os.path.exists(staging), "the install to start", step=0.001, timeout=60)
                else:
                    hit = wait_for(lambda: any(".building." in f for f in os.listdir(w.charts)),
                                   "the build to start", step=0.01)
                if hit:
                    w.kill9()
                else:
                    w.stop()
                rows = agree(w.charts, f"killed during the {stage}", killed=True)
                print(f"     killed during the {stage}: charts.db holds {rows}", flush=True)
                # The Get button stands beside List once the core has counted the area's charts.
                w.start(*taps(LIST_ALONE if rows else LIST_WITH_GET, after=4))
                w.at(5.5)
                w.shot(f"09-after-kill-{stage}")
                w.stop()
                agree(w.charts, f"restarted after the {stage}")
                w.start("--charts-get")
                wait_for(lambda: installed(w.charts) == [("US4MD81M", 31, 3)] and current_set(w.charts)[0]
                         and not any(".building." in f for f in os.listdir(w.charts)),
                         f"Get to complete after the {stage} was killed", timeout=180)
                time.sleep(1.5)
                w.shot(f"10-got-again-after-{stage}")
                w.stop()
                agree(w.charts, f"got again after the {stage}")

        # ---- The page with its list, by day and by night, in two window sizes
        if "looks" in steps:
            d, env = with_chart("looks")
            for size, list_button in (("1280x800", LIST_ALONE), ("800x480", (740, 434))):
                for palette in ("day", "night"):
                    w = Window(d, env, size=size)
                    w.start("--set", f"display.palette={palette}", *taps(list_button, after=2))
                    w.at(4.5)
                    w.shot(f"11-{palette}-{size}")
                    w.stop()
            # Zoomed out, the area is the 100 nm box in the middle of the map.
            w = Window(d, env)
            w.start("--set", "display.palette=day", view="38.9,-76.4,7.2")
            w.at(4)
            w.shot("11-box-1280x800")
            w.stop()

        # ---- Stop during a Get: the chart already on the device stays listed as it was
        if "cancel" in steps:
            d, env = with_chart("cancel")
            size_bb = renamed_cell_zip(os.path.join(encs, "US4MD8BB.zip"), "US4MD8BB", 3)
            catalogue(cat_path, base + "/ENCs/US4MD81M.zip", size3, 3, ring,
                      more=[("US4MD8BB", base + "/slow/US4MD8BB.zip", size_bb, "Severn River")])
            w = Window(d, env)
            # List, Check now (for the new catalogue), Get beside the list, then Stop in its place.
            w.start(*taps(LIST_ALONE, CHECK_NOW, GET_WITH_LIST, GET_WITH_LIST, after=4))
            w.at(9.2)
            w.shot("15-get-before-stop")
            w.at(12)
            w.shot("16-stopped")
            part = os.path.join(w.charts, "downloads", "US4MD8BB.zip.part")
            check(os.path.exists(part) and os.path.getsize(part) < size_bb, "the stop kept a partial download")
            check(installed(w.charts) == [("US4MD81M", 31, 3)], f"the chart on the device stays: {installed(w.charts)}")
            w.stop()
            agree(w.charts, "after the stop")

        # ---- A cell on the device that can't be read stops the build: the page names it
        # with the reader's message and offers to remove it.
        if "unreadable" in steps:
            d, env = with_chart("unreadable")
            w = Window(d, env)
            before = current_set(w.charts)[0]
            base_file = os.path.join(w.charts, "cells", "US4MD81M", "US4MD81M.000")
            with open(base_file, "r+b") as f:
                f.truncate(os.path.getsize(base_file) // 2)
            size_aa = renamed_cell_zip(os.path.join(encs, "US4MD8AA.zip"), "US4MD8AA", 3)
            catalogue(cat_path, base + "/ENCs/US4MD81M.zip", size3, 3, ring,
                      more=[("US4MD8AA", base + "/ENCs/US4MD8AA.zip", size_aa)])
            # The saved catalogue is fresh, so Check now fetches the new one; then Get beside the list.
            w.start("--set", "display.palette=day", *taps(LIST_ALONE, CHECK_NOW, GET_WITH_LIST, after=4))
            wait_for(lambda: ("US4MD8AA", 31, 3) in installed(w.charts), "the second cell")
            wait_for(lambda: not any(".building." in f for f in os.listdir(w.charts)), "the failed build's end")
            time.sleep(2)
            w.shot("12-unreadable-cell")
            check(current_set(w.charts)[0] == before, f"the chart set stays {before}: {current_set(w.charts)}")
            w.stop()
            # Its remove button, beside List at the bar's right end.
            w.start(*taps(REMOVE_BAD, after=5))
            w.at(4)
            w.shot("13-unreadable-cell-offer")
            wait_for(lambda: [r[0] for r in installed(w.charts)] == ["US4MD8AA"], "the unreadable cell's removal", timeout=120)
            wait_for(lambda: not any(".building." in f for f in os.listdir(w.charts)), "the build after it")
            time.sleep(2)
            w.shot("14-unreadable-cell-removed")
            w.stop()
            agree(w.charts, "after removing the unreadable cell")
        # ---- A charts folder that can't be written, its set whole and then damaged: the page
        # shows what is there, its buttons for changes shown off, and taps on them change nothing.
        if "readonly" in steps:
            d, env = with_chart("readonly")
            charts = os.path.join(d, "charts")
            # A second chart in the saved catalogue, so that there is something to get.
            size_bb = renamed_cell_zip(os.path.join(encs, "US4MD8BB.zip"), "US4MD8BB", 3)
            catalogue(os.path.join(charts, "noaa-catalogue.xml"), base + "/ENCs/US4MD81M.zip", size3, 3, ring,
                      more=[("US4MD8BB", base + "/ENCs/US4MD8BB.zip", size_bb, "Severn River")])
            for damaged in (False, True):
                if damaged:
                    chartset = os.path.join(charts, current_set(charts)[0].replace(".style.json", ".mbtiles"))
                    with open(chartset, "r+b") as f:
                        f.truncate(os.path.getsize(chartset) // 2)
                before = folder_listing(charts)
                holder, why = read_only_mount.hold(charts)
                if not holder:
                    check(False, why)
                    break
                inside = read_only_mount.inside(holder)
                try:
                    state = "damaged" if damaged else "whole"
                    # List (while the notice of the folder still shows), Check now, Get beside the list.
                    for size, list_button, check_now, get in (("800x480", (671, 426), (728, 79), (247, 434)),
                                                               ("1280x800", LIST_WITH_GET, CHECK_NOW, (771, 748))):
                        for palette in ("day", "dusk", "night"):
                            w = Window(d, env, size=size)
                            w.start("--set", f"display.palette={palette}", *taps(list_button, check_now, get, after=3),
                                    inside=inside)
                            w.at(4)
                            w.shot(f"17-read-only-{state}-{palette}-{size}-notice")
                            w.at(8.5)
                            w.shot(f"17-read-only-{state}-{palette}-{size}")
                            check(w.p.poll() is None, f"read-only, {state}, {size}: the program runs on")
                            w.stop()
                    check(folder_listing(charts) == before, f"read-only, {state}: nothing written in the charts folder")
                finally:
                    read_only_mount.process_group.kill(holder)
        w = None
    finally:
        if w:
            w.stop()
        srv.stop()
    print(f"pictures in {OUT}")
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
