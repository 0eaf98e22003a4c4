#!/usr/bin/env python3
"""The program following a boat on the compiled NOAA chart: the test is the boat's gateway,
holds it at one place, looks at the running window (--grab) until the boat's icon is drawn at
that place's pixel over land and water where the chart has them, then moves it and looks
again. Needs NAVORIN_PROGRAM, NAVORIN_TOOLS, NAVORIN_SHARED_DATA; writes its pictures into
NAVORIN_PICTURE_FOLDER."""
import math
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image

VIEW = (38.972, -76.466, 14.0)
SIZE = (800, 480)
# Points of the NOAA cell US4MD81M: Eastport's land (LNDARE) and the harbour's water (DEPARE),
# with the day palette's land and depth-area colours.
LAND = [(38.9715, -76.4770)]
WATER = [(38.9733, -76.4617), (38.9673, -76.4681)]
LAND_COLOURS = [(0xe4, 0xd5, 0xa5)]
WATER_COLOURS = [(0x86, 0xb6, 0xe0), (0xaa, 0xcd, 0xea), (0xcf, 0xe2, 0xf2), (0xf4, 0xf8, 0xfb)]
BOAT_RED, BOAT_OUTLINE = (0xe0, 0x20, 0x1b), (0xff, 0xff, 0xff)


def checksum(body):
    c = 0
    for ch in body.encode():
        c ^= ch
    return "%02X" % c


def rmc(t, lat, lon, sog, cog):
    hh, mm, ss = time.gmtime(t)[3:6]
    la = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60)
    lo = "%03d%07.4f" % (int(-lon), (-lon - int(-lon)) * 60)
    day = time.strftime("%d%m%y", time.gmtime(t))
    body = "GPRMC,%02d%02d%02d.00,A,%s,N,%s,W,%.1f,%.1f,%s,,,A" % (hh, mm, ss, la, lo, sog, cog, day)
    return "$%s*%s" % (body, checksum(body))


class Gateway:
    """An NMEA gateway on 127.0.0.1 sending the boat's current fix four times a second."""

    def __init__(self, lat, lon):
        self.fix = (lat, lon)
        self.srv = socket.socket()
        self.srv.bind(("127.0.0.1", 0))
        self.srv.listen(4)
        self.port = self.srv.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                conn, _ = self.srv.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        try:
            while True:
                lat, lon = self.fix
                conn.sendall((rmc(time.time(), lat, lon, 0.5, 90.0) + "\r\n").encode())
                time.sleep(0.25)
        except OSError:
            conn.close()


def merc(lat, lon):
    return (lon + 180) / 360, (1 - math.log(math.tan(math.pi / 4 + math.radians(lat) / 2)) / math.pi) / 2


def near(p, colours, tol):
    return any(all(abs(p[i] - c[i]) <= tol for i in range(3)) for c in colours)


def count(img, centre, half, colours, tol):
    cx, cy = centre
    w, h = img.size
    return sum(1 for x in range(int(cx) - half, int(cx) + half + 1) for y in range(int(cy) - half, int(cy) + half + 1)
               if 0 <= x < w and 0 <= y < h and near(img.getpixel((x, y)), colours, tol))


class Chart:
    """Where a point of the chart is in the picture: the view's centre is the middle of the
    part right of the side rail, whose dark columns the picture shows."""

    def __init__(self, img):
        w, h = img.size
        rail = 0
        while rail < w // 3 and sum(1 for y in range(0, h, 4) if max(img.getpixel((rail, y))) < 70) > h // 8:
            rail += 1
        self.left, self.width, self.height = rail, w - rail, h

    def pixel(self, lat, lon):
        scale = 512 * 2 ** VIEW[2]
        x0, y0 = merc(VIEW[0], VIEW[1])
        x, y = merc(lat, lon)
        return self.left + self.width / 2 + (x - x0) * scale, self.height / 2 + (y - y0) * scale


def unseen(img, chart, boat, away):
    """What the picture lacks; empty when the boat is at `boat`, not at `away`, over the chart."""
    missed = []
    for lat, lon in LAND:
        if count(img, chart.pixel(lat, lon), 3, LAND_COLOURS, 10) < 40:
            missed.append("land at %.4f, %.4f" % (lat, lon))
    for lat, lon in WATER:
        if count(img, chart.pixel(lat, lon), 3, WATER_COLOURS, 10) < 40:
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
        gateway = Gateway(*first)
        settings = os.path.join(tmp, "settings.db")
        # Its own settings file and runtime folder: --grab reaches this copy only.
        window = subprocess.Popen([program, "--settings", settings, "--charts", os.path.join(tmp, "charts"),
                                   "--data", data, "--chart", "US4MD81M", "--nmea", "127.0.0.1:%d" % gateway.port,
                                   "--view", "%s,%s,%s" % VIEW, "--size", "%dx%d" % SIZE],
                                  env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        shots = [0]

        def grab():
            shots[0] += 1
            path = os.path.join(tmp, "grab-%d.png" % shots[0])
            r = subprocess.run([program, "--settings", settings, "--grab", path], env=env, capture_output=True,
                               text=True, timeout=30)
            return Image.open(path).convert("RGB") if r.returncode == 0 and os.path.exists(path) else None

        def look(boat, away, name, seconds=60):
            end, missed, img = time.monotonic() + seconds, ["no picture from the window"], None
            while time.monotonic() < end:
                img = grab()
                if img is not None:
                    missed = unseen(img, Chart(img), boat, away)
                    if not missed:
                        break
                time.sleep(0.2)
            if img is not None:
                img.save(os.path.join(out_dir, name))
            return missed

        try:
            missed = look(first, None, "boat-moves-1.png")
            if not missed:
                gateway.fix = second
                missed = look(second, first, "boat-moves-2.png")
        finally:
            window.terminate()
            try:
                window.wait(20)
            except subprocess.TimeoutExpired:
                window.kill()
            gateway.srv.close()
        if missed:
            print("not seen:", "; ".join(missed), "(pictures in %s)" % out_dir)
            return 1
        print("the boat was drawn at both places; pictures in", out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
