#!/usr/bin/env python3
"""The command loop's longest answer while Get brings a large chart area: a real HTTPS server
on 127.0.0.1 (nginx, test CA, as the charts' end-to-end test runs it) serves a catalogue of
CELLS copies of the NOAA cell of Annapolis under other names, all in one area, and
build/bench/runtime/loop_silence gets them, building the chart set, while it sends a command
every 50 ms.

Run: /usr/bin/python3 bench/runtime/chart_get_silence.py [--cells 40]"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "charts"))
os.environ.setdefault("NAVORIN_TOOLS", os.path.join(ROOT, "build", "tools", "navorin-tools"))
os.environ.setdefault("NAVORIN_SHARED_DATA", os.path.join(ROOT, "tests", "data"))
from https_server import Nginx, TestCA  # noqa: E402
from end_to_end_test import catalogue, coverage_ring, renamed_cell_zip  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cells", type=int, default=40)
    ap.add_argument("--program", default=os.path.join(ROOT, "build", "bench", "runtime", "loop_silence"))
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="chart-get-silence-")
    srv = None
    try:
        ca = TestCA(os.path.join(tmp, "ca"))
        www = os.path.join(tmp, "www")
        encs = os.path.join(www, "ENCs")
        os.makedirs(encs)
        srv = Nginx(os.path.join(tmp, "nginx"), www, {"good": ca.leaf("good")}, rate="100m")
        os.makedirs(srv.dir, exist_ok=True)
        base = srv.base("good")
        ring = coverage_ring()
        cells = []
        for i in range(a.cells):
            name = "US4T%03dM" % i
            size = renamed_cell_zip(os.path.join(encs, name + ".zip"), name, 0)
            cells.append(dict(name=name, ring=ring, url=base + "/ENCs/" + name + ".zip", size=size, title="Copy %d" % i))
        with open(os.path.join(encs, "ENCProdCat.xml"), "w") as f:
            f.write(catalogue(cells))
        srv._write_conf()
        srv.start()
        xs = [p[0] for p in ring]
        ys = [p[1] for p in ring]
        env = dict(os.environ, NAVORIN_CHART_SERVER=base, NAVORIN_CHART_CA_FILE=ca.cert)
        subprocess.run([a.program, "get", str(a.cells), os.path.join(tmp, "charts"), str(min(xs)), str(min(ys)),
                        str(max(xs)), str(max(ys))], env=env, check=True, timeout=1800)
    finally:
        if srv:
            srv.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
