#!/usr/bin/env python3
"""The program against a replayed NMEA log: two screenshots a few seconds apart show the boat
at two places on the compiled NOAA chart. Needs NAVORIN_PROGRAM, NAVORIN_TOOLS,
NAVORIN_SHARED_DATA; writes its pictures into NAVORIN_PICTURE_FOLDER."""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..", "tests", "connections", "nmea_source.py")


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
        # The boat runs east along the harbour, four fixes a second, 40 m apart.
        now = time.time()
        log = os.path.join(tmp, "run.nmea")
        with open(log, "w") as f:
            for i in range(400):
                f.write(rmc(now + i * 0.25, 38.9700, -76.4760 + i * 0.00046, 20.0, 90.0) + "\r\n")
        source = subprocess.Popen([sys.executable, SOURCE, log, "--rate", "4", "--once"],
                                  stdout=subprocess.PIPE, text=True)
        try:
            port = int(source.stdout.readline().split()[-1])
            shots = []
            for n, after in ((1, 4), (2, 9)):
                shot = os.path.join(out_dir, "boat-moves-%d.png" % n)
                r = subprocess.run([program, "--new-instance", "--settings", os.path.join(tmp, "s%d.db" % n),
                                    "--charts", os.path.join(tmp, "charts"), "--data", data, "--chart", "US4MD81M",
                                    "--nmea", "127.0.0.1:%d" % port, "--view", "38.972,-76.466,14",
                                    "--size", "800x480", "--screenshot", shot, "--screenshot-after", str(after)],
                                   env=env, capture_output=True, text=True, timeout=60)
                if r.returncode != 0 or not os.path.exists(shot):
                    print(r.stdout, r.stderr)
                    return 1
                shots.append(shot)
        finally:
            source.kill()
            source.wait()
        # Where the boat's red is in each picture: it must have moved east, by the 5 s between.
        from PIL import Image
        xs = []
        for shot in shots:
            img = Image.open(shot).convert("RGB")
            w, h = img.size
            pts = [(x, y) for x in range(0, w, 2) for y in range(0, h, 2)
                   if (lambda p: p[0] > 190 and p[1] < 70 and p[2] < 70)(img.getpixel((x, y)))]
            if len(pts) < 10:
                print("no boat in", shot)
                return 1
            # The boat's arrow is where the red is leftmost (the course line runs east of it).
            xs.append(min(p[0] for p in pts))
        print("boat's left edge at x =", xs, "pictures in", out_dir)
        if not xs[1] > xs[0] + 40:
            print("the boat did not move east")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
