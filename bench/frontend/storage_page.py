#!/usr/bin/env python3
"""The Storage page with many saved items, in the real window over the real core: for each
count (default 100, 1,000 and 10,000) a saved folder of that many tracks (all named apart, and
all of one name, as tracks of one minute are), routes and markers (at most the 5,000 the core
keeps), and a GPX file of that many
tracks to import. qml/tests/bench/StoragePageBench.qml opens the page at each section and
times, to the next frame swapped: the page opened from the chart, the section chosen (the first
time and again), the longest scroll step, a
jump to the end, Export (every row ticked), the tick box for all off and on, the export handed
to the core (and written), and for tracks the import preview of the file with every item
ticked. Prints one table of milliseconds (the median of --runs runs), and the ratio of each
figure to the smallest count's.

Run: /usr/bin/python3 bench/frontend/storage_page.py [--counts 100,1000,10000] [--runs 3]
     [--program build/qml/navorin_qml_test] [--size 800x480]"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

# The most markers the core keeps.
MARKER_LIMIT = 5000
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
BENCH = os.path.join(ROOT, "qml", "tests", "bench", "StoragePageBench.qml")
GPX = '<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="bench" xmlns="http://www.topografix.com/GPX/1/1">\n%s</gpx>\n'
SHARED = "Track Jun 1, 2026, 08:00"


def private_file(path, text):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(text)


def track_xml(name, i):
    t = 1780300800 + i * 3600
    pts = "".join('<trkpt lat="%.6f" lon="%.6f"><time>%s</time></trkpt>' %
                  (38.96 + 0.001 * k, -76.49 + 0.001 * k, iso(t + 60 * k)) for k in range(3))
    return "<trk><name>%s</name><trkseg>%s</trkseg></trk>\n" % (name, pts)


def iso(t):
    import time
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(t))


def prepare(folder, n, shared):
    """settings.db's folder with saved/tracks, saved/routes and saved/markers.gpx of n items."""
    saved = os.path.join(folder, "saved")
    for d in (saved, os.path.join(saved, "tracks"), os.path.join(saved, "routes")):
        os.makedirs(d, mode=0o700)
    for i in range(n):
        if shared:
            # Tracks of one minute: one name, the files numbered (2)...(999) in each minute.
            minute, k = divmod(i, 999)
            tid = "2026-06-01 %04d Track%s" % (800 + minute, "" if k == 0 else " (%d)" % (k + 1))
            name = SHARED
        else:
            tid = "2026-06-01 %05d Trip %d" % (i, i)
            name = "Trip %d" % i
        private_file(os.path.join(saved, "tracks", tid + ".gpx"), GPX % track_xml(name, i))
        rname = "Harbour run" if shared else "Route %d" % i
        rid = "route-%05d" % i
        pts = "".join('<rtept lat="%.6f" lon="%.6f"/>' % (38.97 + 0.001 * k, -76.48 + 0.002 * k) for k in range(3))
        private_file(os.path.join(saved, "routes", rid + ".gpx"),
                     GPX % ('<metadata><time>%s</time></metadata><rte><name>%s</name>%s</rte>\n' % (iso(1780300800 + i), rname, pts)))
    wpts = "".join('<wpt lat="%.6f" lon="%.6f"><time>%s</time><name>%s</name></wpt>\n' %
                   (38.9 + 0.00001 * i, -76.4 - 0.00001 * i, iso(1780300800 + i), "Mark" if shared else "Mark %d" % i)
                   for i in range(min(n, MARKER_LIMIT)))
    private_file(os.path.join(saved, "markers.gpx"), GPX % wpts)
    gpx = os.path.join(folder, "import.gpx")
    private_file(gpx, GPX % "".join(track_xml(SHARED if shared else "Imported %d" % i, i) for i in range(n)))
    return gpx


def run_bench(a, folder, n, section, gpx, env):
    if section == "markers":
        n = min(n, MARKER_LIMIT)
    e = dict(env, NAVORIN_BENCH_DIR=folder, NAVORIN_BENCH_N=str(n), NAVORIN_BENCH_SECTION=section,
             NAVORIN_BENCH_IMPORT=gpx, NAVORIN_BENCH_SIZE=a.size)
    out = subprocess.run([a.program, "-input", BENCH, "-maxwarnings", "0"], env=e, capture_output=True, text=True,
                         timeout=3600)
    figures = {}
    for line in (out.stdout + out.stderr).splitlines():
        parts = line.split()
        if "storage-bench" in parts:
            i = parts.index("storage-bench")
            figures[parts[i + 1]] = float(parts[i + 2])
    if out.returncode != 0 or "open" not in figures:
        sys.stderr.write(out.stdout[-4000:] + out.stderr[-4000:])
        sys.exit("the bench failed for %d %s" % (n, section))
    return figures


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", default=os.path.join(ROOT, "build", "qml", "navorin_qml_test"))
    p.add_argument("--counts", default="100,1000,10000")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--size", default="800x480")
    p.add_argument("--sections", default="tracks,routes,markers")
    a = p.parse_args()
    counts = [int(c) for c in a.counts.split(",")]
    rows = {}
    with tempfile.TemporaryDirectory() as tmp:
        home, runtime = os.path.join(tmp, "home"), os.path.join(tmp, "runtime")
        for d in (home, runtime):
            os.makedirs(d, mode=0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"),
                   QSG_RENDER_LOOP="basic", NAVORIN_CHART_SERVER="https://127.0.0.1:9", NAVORIN_FORECAST_SERVER="https://127.0.0.1:9")
        for shared in (False, True):
            for n in counts:
                folder = os.path.join(tmp, "%s-%d" % ("shared" if shared else "apart", n))
                os.makedirs(folder, mode=0o700)
                gpx = prepare(folder, n, shared)
                for section in a.sections.split(","):
                    runs = []
                    for _ in range(a.runs):
                        # Each run on the folder as prepared (an export leaves its file there).
                        for f in os.listdir(folder):
                            if f.startswith("settings.db") or f.startswith("export-"):
                                os.remove(os.path.join(folder, f))
                        runs.append(run_bench(a, folder, n, section, gpx, env))
                    key = (section, "one name" if shared else "named apart")
                    rows.setdefault(key, {})[n] = {k: statistics.median(r[k] for r in runs if k in r) for k in runs[0]}
                shutil.rmtree(folder)
    what = ["open", "section", "sectionagain", "scroll", "end", "tickall", "untick", "retick", "export", "exported", "preview", "previewtick",
            "previewretick", "previewscroll", "loaded"]
    print("ms to the next frame (median of %d runs), and the ratio to %d items" % (a.runs, counts[0]))
    for key, by in rows.items():
        print("\n%s, %s" % key)
        print("%-14s" % "" + "".join("%16d" % n for n in counts))
        for w in what:
            if w not in by[counts[0]]:
                continue
            base = max(by[counts[0]][w], 1.0)
            print("%-14s" % w + "".join("%9.1f (%4.1fx)" % (by[n][w], by[n][w] / base) for n in counts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
