#!/usr/bin/env python3
"""Frames per second of the program's chart view in its benchmark modes (pan, panzoom, drag)
over the compiled NOAA chart of Annapolis, with 200 AIS targets moving on every poll: a
replayed log on 127.0.0.1 sends a position report for each of them ten times a second.

Run: /usr/bin/python3 bench/map_item/chart_view_fps.py [--seconds 24] [--program build/app/navorin] [--ships-off]
Prints each mode's "fps" lines as the program reports them every 2 s and their median.

By default the window is offscreen, where Qt Quick draws with its software renderer. The
program's own OpenGL path, on Mesa's software rasteriser here, is measured under Xvfb:
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 bench/map_item/chart_view_fps.py"""
import argparse
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
SOURCE = os.path.join(ROOT, "tests", "connections", "nmea_source.py")


def armour(bits):
    bits += "0" * (-len(bits) % 6)
    out = ""
    for i in range(0, len(bits), 6):
        v = int(bits[i:i + 6], 2)
        out += chr(v + 48 if v < 40 else v + 56)
    return out


def field(value, width):
    return format(value & ((1 << width) - 1), "0%db" % width)


def position_report(mmsi, lat, lon, sog, cog):
    bits = (field(1, 6) + field(0, 2) + field(mmsi, 30) + field(0, 4) + field(-128, 8) + field(int(sog * 10), 10)
            + field(1, 1) + field(int(round(lon * 600000)), 28) + field(int(round(lat * 600000)), 27)
            + field(int(cog * 10), 12) + field(int(cog) % 360, 9) + field(0, 6) + field(0, 2) + field(0, 3)
            + field(0, 1) + field(0, 19))
    body = "AIVDM,1,1,,A,%s,0" % armour(bits)
    c = 0
    for ch in body.encode():
        c ^= ch
    return "!%s*%02X" % (body, c)


def fleet_log(path, ships=200, rounds=300):
    # Ships on circles, each a step further every round. The pan's view centre runs round a
    # circle about 800 px (0.053 degrees) south of the start, so the rings round that point
    # (250 to 1350 px) keep some tens of ships on the screen all the way.
    with open(path, "w") as f:
        for r in range(rounds):
            for i in range(ships):
                a = i * 2 * math.pi / ships + r * 0.002
                radius = 0.017 + 0.073 * (i % 10) / 9
                lat, lon = 38.922 + radius * math.sin(a), -76.47 + 1.3 * radius * math.cos(a)
                f.write(position_report(366000000 + i, lat, lon, 8.0, (math.degrees(-a)) % 360) + "\r\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", default=os.path.join(ROOT, "build", "app", "navorin"))
    p.add_argument("--tools", default=os.path.join(ROOT, "build", "tools", "navorin-tools"))
    p.add_argument("--seconds", type=int, default=24)
    p.add_argument("--modes", default="pan,panzoom,drag")
    p.add_argument("--ships-off", action="store_true", help="the same run with the ships layer off, for comparison")
    p.add_argument("--screenshot", help="a picture of each mode's window (MODE in the name is replaced), to see what it drew")
    p.add_argument("--screenshot-after", type=float, default=6, help="seconds into the run for --screenshot; the run ends there")
    a = p.parse_args()
    cell = os.path.join(ROOT, "tests", "data", "enc", "US4MD81M", "US4MD81M.000")
    with tempfile.TemporaryDirectory() as tmp:
        data, runtime, home = (os.path.join(tmp, d) for d in ("data", "runtime", "home"))
        for d in (data, runtime, home):
            os.makedirs(d, mode=0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
        subprocess.run([a.tools, "compile", "-j", "4", os.path.join(data, "US4MD81M.mbtiles"), cell], env=env, check=True,
                       capture_output=True)
        log = os.path.join(tmp, "fleet.nmea")
        fleet_log(log)
        source = subprocess.Popen([sys.executable, SOURCE, log, "--rate", "2000"], stdout=subprocess.PIPE, text=True)
        try:
            port = int(source.stdout.readline().split()[-1])
            for mode in a.modes.split(","):
                try:
                    r = subprocess.run([a.program, "--new-instance", "--settings", os.path.join(tmp, mode + ".db"),
                                        "--charts", os.path.join(tmp, "charts"), "--data", data, "--chart", "US4MD81M",
                                        "--nmea", "127.0.0.1:%d" % port, "--bench", "--bench-mode", mode,
                                        "--view", "38.975,-76.47,13", "--size", "1280x800"] + (["--screenshot", a.screenshot.replace("MODE", mode), "--screenshot-after", "%g" % a.screenshot_after] if a.screenshot else [])
                                       + (["--set", "map.ais=false"] if a.ships_off else []),
                                       env=env, capture_output=True, text=True, timeout=a.seconds)
                    out = r.stdout
                except subprocess.TimeoutExpired as e:
                    out = e.stdout.decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
                fps = [float(x) for x in re.findall(r"^fps ([0-9.]+)", out, re.M)]
                times = re.findall(r"^frame times: (.*)$", out, re.M)
                # The first reports cover the start (and drag begins at 8 s).
                steady = fps[4:] if mode == "drag" else fps[2:]
                med = statistics.median(steady) if steady else float("nan")
                print("%-8s fps reports %s" % (mode, " ".join("%.1f" % x for x in fps)))
                print("%-8s median fps %.1f; last frame times: %s" % (mode, med, times[-1] if times else "-"))
        finally:
            source.kill()
            source.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
