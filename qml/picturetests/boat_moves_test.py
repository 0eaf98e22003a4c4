#!/usr/bin/env python3
"""The program following a boat on the compiled NOAA chart: the test is the boat's gateway,
holds it at one place, looks at the running window (--grab) until the boat's icon is drawn at
that place's pixel over land and water where the chart has them, then moves it and looks
again. Needs NAVORIN_PROGRAM, NAVORIN_TOOLS, NAVORIN_SHARED_DATA; writes its pictures into
NAVORIN_PICTURE_FOLDER."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from window_picture import Chart, Gateway, Window, count  # noqa: E402

VIEW = (38.972, -76.466, 14.0)
SIZE = (800, 480)
# Points of the NOAA cell US4MD81M: Eastport's land (LNDARE) and the harbour's water (DEPARE),
# with the day palette's land and depth-area colours.
LAND = [(38.9715, -76.4770)]
WATER = [(38.9733, -76.4617), (38.9673, -76.4681)]
LAND_COLOURS = [(0xe4, 0xd5, 0xa5)]
WATER_COLOURS = [(0x86, 0xb6, 0xe0), (0xaa, 0xcd, 0xea), (0xcf, 0xe2, 0xf2), (0xf4, 0xf8, 0xfb)]
BOAT_RED, BOAT_OUTLINE = (0xe0, 0x20, 0x1b), (0xff, 0xff, 0xff)


def unseen(img, chart, boat, away):
    """What the picture lacks; empty when the boat is at `boat`, not at `away`, over the chart."""
    missed = []
    for lat, lon in LAND:
        if not chart.area_is(img, lat, lon, LAND_COLOURS):
            missed.append("land at %.4f, %.4f" % (lat, lon))
    for lat, lon in WATER:
        if not chart.area_is(img, lat, lon, WATER_COLOURS):
            missed.append("water at %.4f, %.4f" % (lat, lon))
    p = chart.pixel(*boat)
    if count(img, p, 12, [BOAT_RED], 40) < 40 or count(img, p, 12, [BOAT_OUTLINE], 20) < 10:
        missed.append("the boat's icon at %.4f, %.4f (pixel %d, %d)" % (boat[0], boat[1], p[0], p[1]))
    if away and count(img, chart.pixel(*away), 12, [BOAT_RED], 40) >= 40:
        missed.append("the boat gone from %.4f, %.4f" % away)
    return missed


def main():
    program, tools = os.environ["NAVORIN_PROGRAM"], os.environ["NAVORIN_TOOLS"]
    cell = os.path.join(os.environ["NAVORIN_SHARED_DATA"], "enc", "US4MD81M", "US4MD81M.000")
    out_dir = os.environ.get("NAVORIN_PICTURE_FOLDER") or tempfile.mkdtemp()
    with tempfile.TemporaryDirectory() as tmp:
        data, runtime, home = (os.path.join(tmp, d) for d in ("data", "runtime", "home"))
        for d in (data, runtime, home):
            os.makedirs(d, mode=0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen")
        subprocess.run([tools, "compile", "-j", "4", os.path.join(data, "US4MD81M.mbtiles"), cell],
                       env=env, check=True, capture_output=True, timeout=120)
        first, second = (38.9700, -76.4700), (38.9700, -76.4600)
        gateway = Gateway(lambda: first, 0.5, 90.0)
        # Its own settings file and runtime folder: --grab reaches this copy only.
        window = Window(program, os.path.join(tmp, "settings.db"),
                        ["--charts", os.path.join(tmp, "charts"), "--data", data, "--chart", "US4MD81M",
                         "--nmea", "127.0.0.1:%d" % gateway.port, "--view", "%s,%s,%s" % VIEW, "--size", "%dx%d" % SIZE],
                        env)
        try:
            missed = window.look(lambda img: unseen(img, Chart(img, VIEW), first, None),
                                 os.path.join(out_dir, "boat-moves-1.png"))
            if not missed:
                gateway.where = lambda: second
                missed = window.look(lambda img: unseen(img, Chart(img, VIEW), second, first),
                                     os.path.join(out_dir, "boat-moves-2.png"))
        finally:
            window.close()
            gateway.close()
        if missed:
            print("not seen:", "; ".join(missed), "(pictures in %s)" % out_dir)
            return 1
        print("the boat was drawn at both places; pictures in", out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
