#!/usr/bin/env python3
"""The arm64 program's window under qemu-user on Xvfb (an X server, as on the board), with the
NOAA chart US4MD81M installed and a boat under way fed by an NMEA gateway on 127.0.0.1. It opens
on the Default dashboard: its chart tile follows the boat, the number tiles beside it show the
boat's values. The test looks at the window (--grab) until the chart's land and water, the
boat's icon and the dashboard's number tiles are all drawn, then lets the boat sail on and looks
until the chart under it has moved with it.
Needs NAVORIN_PROGRAM, NAVORIN_TOOLS, NAVORIN_SHARED_DATA and DISPLAY; writes its pictures into
NAVORIN_PICTURE_FOLDER."""
import math
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from window_picture import Gateway, Window, count  # noqa: E402

SIZE = (1280, 800)
# US4MD81M's day palette: land, and the depth areas from deep to drying.
LAND_COLOURS = [(0xe4, 0xd5, 0xa5)]
WATER_COLOURS = [(0x86, 0xb6, 0xe0), (0xaa, 0xcd, 0xea), (0xcf, 0xe2, 0xf2), (0xf4, 0xf8, 0xfb)]
BOAT_RED = (0xe0, 0x20, 0x1b)
# The world basemap's land and sea around the chart.
BASEMAP = [(0xef, 0xe2, 0xbf), (0xa6, 0xcb, 0xe6)]
# Annapolis harbour, sailing east at 6 kn
START, SOG, COG = (38.9700, -76.4750), 6.0, 90.0


class Sailing:
    """The boat under way from START at SOG knots (sped up `pace` times, so that a few seconds
    under qemu carry it across the chart tile)."""

    def __init__(self):
        self.pace, self.sailed, self.last = 1.0, 0.0, time.time()  # metres sailed
        self.lock = threading.Lock()

    def fix(self):
        with self.lock:
            now = time.time()
            self.sailed += (now - self.last) * SOG * 1852 / 3600 * self.pace
            self.last = now
            d = self.sailed
        lat = START[0]
        lon = START[1] + d / (111320 * math.cos(math.radians(lat)))
        return lat, lon


def regions(img):
    """The dashboard's chart tile: the columns of the picture's middle rows in the colours of the
    chart or the basemap (the palest depth colour left out: the tiles' faces are near it)."""
    w, h = img.size
    y = h // 2
    seen = LAND_COLOURS + WATER_COLOURS[:3] + BASEMAP
    chart_cols = [x for x in range(0, w, 2) if count(img, (x, y), 0, seen, 8) or count(img, (x, y - 40), 0, seen, 8)]
    if not chart_cols:
        return None
    return min(chart_cols), max(chart_cols)


def unseen(img, state):
    missed = []
    if img.size != SIZE:
        return ["a window of %d x %d (got %d x %d)" % (SIZE + img.size)]
    w, h = img.size
    span = regions(img)
    if span is None:
        return ["the chart tile"]
    left, right = span
    cx, cy = (left + right) // 2, h // 2
    half = min((right - left) // 2 - 4, h // 2 - 4)
    land = count(img, (cx, cy), half, LAND_COLOURS, 8) if half > 20 else 0
    water = count(img, (cx, cy), half, [WATER_COLOURS[0], WATER_COLOURS[2]], 8) if half > 20 else 0
    if right - left < w // 3 or land < 1000 or water < 1000:
        missed.append("the chart's land and water in a chart tile (tile %d..%d, %d land and %d water pixels)"
                      % (left, right, land, water))
    boat = count(img, (cx, cy), half, [BOAT_RED], 40) if half > 20 else 0
    if boat < 40:
        missed.append("the boat's icon on the chart tile (%d red pixels)" % boat)
    # The dashboard's number tiles: right of the chart tile, faces with the values' big digits.
    tiles_x = (right + w) // 2
    if w - right < 120:
        missed.append("the number tiles right of the chart tile")
    else:
        column = img.crop((right + 8, 0, w, h))
        colours = column.getcolors(1 << 20) or []
        # the values' digits: plenty of pixels far from the tile's face colour
        face = max(colours)[1] if colours else (0, 0, 0)
        ink = sum(n for n, c in colours if sum(abs(c[i] - face[i]) for i in range(3)) > 200)
        if ink < 1500:
            missed.append("values drawn on the number tiles at x %d (%d pixels of ink)" % (tiles_x, ink))
    state["chart"] = img.crop((left, 0, right, h)) if not missed else None
    return missed


def moved(img, state):
    """The chart tile's picture has changed since the first look: the boat has sailed on."""
    missed = unseen(img, state)
    if missed or state.get("first") is None:
        return missed or ["a first picture"]
    a, b = state["first"], state["chart"]
    if a.size != b.size:
        return []
    diff = sum(1 for x in range(0, a.size[0], 4) for y in range(0, a.size[1], 4)
               if sum(abs(p - q) for p, q in zip(a.getpixel((x, y)), b.getpixel((x, y)))) > 60)
    return [] if diff > 200 else ["the chart moved under the sailing boat (%d pixels changed)" % diff]


def main():
    program, tools = os.environ["NAVORIN_PROGRAM"], os.environ["NAVORIN_TOOLS"]
    cell = os.path.join(os.environ["NAVORIN_SHARED_DATA"], "enc", "US4MD81M", "US4MD81M.000")
    out_dir = os.environ.get("NAVORIN_PICTURE_FOLDER") or tempfile.mkdtemp()
    os.makedirs(out_dir, exist_ok=True)
    if not os.environ.get("DISPLAY"):
        print("no X display (run under xvfb-run)")
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        data, runtime, home = (os.path.join(tmp, d) for d in ("data", "runtime", "home"))
        for d in (data, runtime, home):
            os.makedirs(d, mode=0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        subprocess.run([tools, "compile", "-j", "4", os.path.join(data, "US4MD81M.mbtiles"), cell],
                       env=env, check=True, capture_output=True, timeout=600)
        boat = Sailing()
        gateway = Gateway(boat.fix, SOG, COG)
        window = Window(program, os.path.join(tmp, "settings.db"),
                        ["--charts", os.path.join(tmp, "charts"), "--data", data, "--chart", "US4MD81M",
                         "--nmea", "127.0.0.1:%d" % gateway.port, "--page", "dashboard",
                         "--size", "%dx%d" % SIZE], env)
        state = {}
        try:
            missed = window.look(lambda img: unseen(img, state), os.path.join(out_dir, "arm64-window-1.png"), seconds=240)
            if not missed:
                state["first"] = state["chart"]
                boat.pace = 40.0
                missed = window.look(lambda img: moved(img, state), os.path.join(out_dir, "arm64-window-2.png"), seconds=120)
        finally:
            window.close()
            gateway.close()
        if missed:
            print("not seen:", "; ".join(missed), "(pictures in %s; log %s)" % (out_dir, "window.log"))
            with open(os.path.join(tmp, "window.log"), errors="replace") as f:
                print(f.read()[-3000:])
            return 1
        print("the arm64 window showed the chart, the boat and the dashboard, and the boat sailed on; pictures in", out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
