#!/usr/bin/env python3
"""The Storage page against the real core, end to end: a GPX file with routes, tracks and
waypoints is imported through the page's places list, then exported again, routes to a
stand-in USB drive (a folder that a fake lsblk reports mounted, as the device tests do) and
tracks and markers to this device. gpsbabel reads both the file given and the files written,
and must find the same points. Needs NAVORIN_QML_TEST (the Qt Quick test program); exits 77
(skipped) without gpsbabel. With --shots OUT_DIR it makes the page's pictures instead
(StoragePageShots.qml, in the real window) over the same files and drive, with the NOAA cell
US4MD81M installed in the charts folder."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
CELL = os.path.join(HERE, "..", "..", "tests", "data", "enc", "US4MD81M")
GPX_NS = "{http://www.topografix.com/GPX/1/1}"

TRIP = """<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="storage test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="38.970100" lon="-76.476000"><name>Green can</name></wpt>
  <wpt lat="38.975500" lon="-76.470250"><name>Red nun "2"</name></wpt>
  <wpt lat="38.980000" lon="-76.460000"><name>Anchorage &amp; lunch</name></wpt>
  <rte><name>Harbour to Point</name>
    <rtept lat="38.970000" lon="-76.480000"/><rtept lat="38.972000" lon="-76.470000"/><rtept lat="38.975000" lon="-76.460000"/>
  </rte>
  <rte><name>Point # 2 å 100%</name>
    <rtept lat="38.975000" lon="-76.460000"/><rtept lat="38.980000" lon="-76.455000"/>
    <rtept lat="38.985000" lon="-76.450000"/><rtept lat="38.990000" lon="-76.440000"/>
  </rte>
  <rte><name>Just one point</name><rtept lat="38.9" lon="-76.4"/></rte>
  <trk><name>Morning run</name><trkseg>
    <trkpt lat="38.960000" lon="-76.490000"><time>2026-06-01T08:00:00Z</time></trkpt>
    <trkpt lat="38.961000" lon="-76.488000"><time>2026-06-01T08:01:00Z</time></trkpt>
    <trkpt lat="38.962500" lon="-76.486000"><time>2026-06-01T08:02:00Z</time></trkpt>
  </trkseg></trk>
  <trk><name>Evening run</name><trkseg>
    <trkpt lat="38.950000" lon="-76.500000"><time>2026-06-01T19:00:00Z</time></trkpt>
    <trkpt lat="38.951000" lon="-76.501000"><time>2026-06-01T19:01:00Z</time></trkpt>
  </trkseg></trk>
</gpx>
"""


def babel_read(path):
    """What gpsbabel reads of a GPX file: waypoints, routes and tracks as point lists."""
    out = subprocess.run(["gpsbabel", "-i", "gpx", "-f", path, "-o", "gpx,gpxver=1.1", "-F", "-"],
                         capture_output=True, text=True, check=True, timeout=60).stdout
    root = ET.fromstring(out)

    def pt(e):
        return (round(float(e.get("lat")), 6), round(float(e.get("lon")), 6))

    def name(e):
        n = e.find(GPX_NS + "name")
        return n.text if n is not None else None
    wpts = sorted((name(w), pt(w)) for w in root.findall(GPX_NS + "wpt"))
    rtes = sorted((name(r), [pt(p) for p in r.findall(GPX_NS + "rtept")]) for r in root.findall(GPX_NS + "rte"))
    trks = sorted((name(t), [pt(p) for p in t.iter(GPX_NS + "trkpt")]) for t in root.findall(GPX_NS + "trk"))
    return wpts, rtes, trks


def install_cell(charts):
    """US4MD81M in the charts folder as an install leaves it, found and recorded by the core
    when it opens the folder, with a fresh catalogue naming it (so nothing is fetched)."""
    cell = os.path.join(charts, "cells", "US4MD81M")
    os.makedirs(cell)
    for k in range(4):
        shutil.copy(os.path.join(CELL, "US4MD81M.00%d" % k), cell)
    ring = [(-76.52, 38.93), (-76.40, 38.93), (-76.40, 39.01), (-76.52, 39.01), (-76.52, 38.93)]
    verts = "".join("<vertex><lat>%s</lat><long>%s</long></vertex>" % (lat, lon) for lon, lat in ring)
    with open(os.path.join(charts, "noaa-catalogue.xml"), "w") as f:
        f.write("<?xml version='1.0' encoding='UTF-8'?>\n<EncProductCatalog><cell><name>US4MD81M</name>"
                "<lname>Chesapeake Bay - Annapolis Harbor</lname><cscale>40000</cscale><status>Active</status>"
                "<edtn>31</edtn><updn>3</updn><isdt>20240501</isdt>"
                "<zipfile_location>https://127.0.0.1:9/ENCs/US4MD81M.zip</zipfile_location><zipfile_size>400000</zipfile_size>"
                "<cov><panel><panel_no>1</panel_no><type>CATCOV=1</type>%s</panel></cov></cell></EncProductCatalog>\n" % verts)


def main():
    if shutil.which("gpsbabel") is None:
        print("gpsbabel is not installed: skipped")
        return 77
    program = os.environ["NAVORIN_QML_TEST"]
    shots = sys.argv[2] if len(sys.argv) > 2 and sys.argv[1] == "--shots" else None
    with tempfile.TemporaryDirectory() as tmp:
        home = os.path.join(tmp, "home")
        transfer = os.path.join(home, "Documents", "Tidelark")
        # The stick's folder stands where removable drives are mounted, as a real one would.
        try:
            stick = tempfile.mkdtemp(prefix="navorin-stick-", dir="/mnt")
        except OSError as e:
            print("no folder for a stand-in drive under /mnt (%s): skipped" % e)
            return 77
        try:
            return run(tmp, home, transfer, stick, program, shots)
        finally:
            shutil.rmtree(stick, ignore_errors=True)


def run(tmp, home, transfer, stick, program, shots):
    odd = os.path.join(tmp, "båt #1")
    bin_dir = os.path.join(tmp, "bin")
    runtime = os.path.join(tmp, "runtime")
    for d in (transfer, odd, bin_dir, runtime):
        os.makedirs(d, mode=0o700)
    trip = os.path.join(transfer, "trip.gpx")
    with open(trip, "w", encoding="utf-8") as f:
        f.write(TRIP)
    with open(os.path.join(transfer, "notes.gpx"), "w") as f:
        f.write("Shopping: rope, shackles, sunscreen\n")
    with open(os.path.join(transfer, "wrong.tldash"), "w") as f:
        f.write("not json at all\n")
    kept = os.path.join(odd, "kept.gpx")
    with open(kept, "w") as f:
        f.write("<gpx version=\"1.1\"/>\n")
    # A USB stick mounted at that folder, as lsblk would list it.
    lsblk = {"blockdevices": [{"path": "/dev/sdz", "pkname": None, "label": None, "size": 8000000000, "fstype": None,
                               "mountpoint": None, "tran": "usb", "type": "disk", "children": [
                                   {"path": "/dev/sdz1", "pkname": "sdz", "label": "STICK", "size": 8000000000,
                                    "fstype": "vfat", "mountpoint": stick, "tran": None, "type": "part"}]}]}
    with open(os.path.join(tmp, "lsblk.json"), "w") as f:
        json.dump(lsblk, f)
    for name, body in (("lsblk", "cat '%s'\n" % os.path.join(tmp, "lsblk.json")), ("udisksctl", "exit 0\n")):
        p = os.path.join(bin_dir, name)
        with open(p, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(p, 0o755)

    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen",
               PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""), NAVORIN_E2E_DIR=tmp,
               NAVORIN_E2E_STICK=stick)
    if shots:
        os.makedirs(shots, exist_ok=True)
        charts = os.path.join(tmp, "charts")
        install_cell(charts)
        # The window's styles read the chart set the core builds there. Dead ports on this
        # machine: the window never reaches a real chart or forecast server.
        env.update(NAVORIN_SHOTS=os.path.abspath(shots), NAVORIN_SHOTS_DATA=charts,
                   NAVORIN_CHART_SERVER="https://127.0.0.1:9", NAVORIN_FORECAST_SERVER="https://127.0.0.1:9")
        r = subprocess.run([program, "-input", os.path.join(HERE, "StoragePageShots.qml")], env=env,
                           capture_output=True, text=True, errors="replace", timeout=280)
        print("\n".join(l for l in (r.stdout + r.stderr).splitlines() if l.startswith(("FAIL", "   Loc", "QWARN", "Totals"))))
        return r.returncode
    given = babel_read(trip)
    r = subprocess.run([program, "-input", os.path.join(HERE, "tst_storage_core.qml")], env=env,
                       capture_output=True, text=True, errors="replace", timeout=240)
    failures = [l for l in (r.stdout + r.stderr).splitlines() if l.startswith(("FAIL", "   Loc", "   Actual", "   Expected", "Totals"))]
    print("\n".join(failures))
    if r.returncode != 0:
        print(r.stdout[-4000:], r.stderr[-4000:])
        return 1

    # What was written, read by gpsbabel: the routes of two points or more, both tracks and
    # the three waypoints, with the same points as the file given.
    on_stick = os.listdir(stick)
    routes_file = [f for f in on_stick if f.startswith("Tidelark routes ") and f.endswith(".gpx")]
    tracks_file = [f for f in os.listdir(transfer) if f.startswith("Tidelark tracks ")]
    markers_file = [f for f in os.listdir(transfer) if f.startswith("Tidelark markers ")]
    if len(routes_file) != 1 or len(tracks_file) != 1 or len(markers_file) != 1:
        print("exported files missing:", on_stick, os.listdir(transfer))
        return 1
    _, rtes, _ = babel_read(os.path.join(stick, routes_file[0]))
    _, _, trks = babel_read(os.path.join(transfer, tracks_file[0]))
    wpts, _, _ = babel_read(os.path.join(transfer, markers_file[0]))
    odd_wpts, _, _ = babel_read(os.path.join(odd, "Sjø 100% #2.gpx"))
    dialog_wpts, _, _ = babel_read(os.path.join(odd, "Sjø dialog 50% #3.gpx"))
    want_rtes = [r for r in given[1] if len(r[1]) >= 2]
    checks = [("routes", rtes, want_rtes), ("tracks", trks, given[2]), ("waypoints", wpts, given[0]),
              ("waypoints under an odd name", odd_wpts, given[0]),
              ("waypoints through the system Save dialog", dialog_wpts, given[0])]
    bad = False
    for what, got, want in checks:
        if got != want:
            print("%s differ:\n got  %s\n want %s" % (what, got, want))
            bad = True
        else:
            print("%s: %d, the same points as given" % (what, len(got)))
    with open(kept) as f:
        if f.read() != "<gpx version=\"1.1\"/>\n":
            print("the file a failed export would have replaced changed")
            bad = True
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
