#!/usr/bin/env python3
"""Frames per second of the program's chart view in its benchmark modes (pan, panzoom, drag)
over the compiled NOAA chart of Annapolis, with 200 AIS targets moving on every poll: a
replayed log on 127.0.0.1 sends a position report for each of them ten times a second.

Run: /usr/bin/python3 bench/map_item/chart_view_fps.py [--seconds 24] [--program build/app/navorin] [--ships-off]
Prints each mode's "fps" lines as the program reports them every 2 s and their median, the
distribution of the gaps between frames after the start (p50/p95/p99/max and the share over
33 ms) and the window's resident memory. --both runs every mode with ships, then without.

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
import time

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


def resident_mib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def at(sorted_values, p):
    return sorted_values[min(len(sorted_values) - 1, int(p * (len(sorted_values) - 1) + 0.5))]


def run_mode(a, tmp, data, env, port, mode, ships):
    name = "%s-%s" % (mode, "ships" if ships else "noships")
    args = [a.program, "--new-instance", "--settings", os.path.join(tmp, name + ".db"),
            "--charts", os.path.join(tmp, "charts"), "--data", data, "--chart", "US4MD81M",
            "--nmea", "127.0.0.1:%d" % port, "--bench", "--bench-mode", mode,
            "--view", "38.975,-76.47,13", "--size", "1280x800"]
    if a.screenshot:
        args += ["--screenshot", a.screenshot.replace("MODE", name), "--screenshot-after", "%g" % a.screenshot_after]
    if not ships:
        args += ["--set", "map.ais=false"]
    with tempfile.TemporaryFile("w+") as out_file:
        proc = subprocess.Popen(args, env=env, stdout=out_file, stderr=subprocess.DEVNULL, text=True)
        # Resident memory sampled through the steady part of the run (after the first third).
        clock = time.monotonic()
        rss = []
        while proc.poll() is None and time.monotonic() - clock < a.seconds:
            time.sleep(0.25)
            if time.monotonic() - clock > a.seconds / 3:
                r = resident_mib(proc.pid)
                if r is not None:
                    rss.append(r)
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        out_file.seek(0)
        out = out_file.read()
    fps = [float(x) for x in re.findall(r"^fps ([0-9.]+)", out, re.M)]
    times = re.findall(r"^frame times: (.*)$", out, re.M)
    periods = [[float(g) for g in line.split()] for line in re.findall(r"^frame gaps:(.*)$", out, re.M)]
    # The first reports cover the start (and drag begins at 8 s).
    skip = 4 if mode == "drag" else 2
    steady = fps[skip:]
    gaps = sorted(g for period in periods[skip:] for g in period)
    med = statistics.median(steady) if steady else float("nan")
    print("%-18s fps reports %s" % (name, " ".join("%.1f" % x for x in fps)))
    print("%-18s median fps %.1f; last frame times: %s" % (name, med, times[-1] if times else "-"))
    if gaps:
        over = sum(1 for g in gaps if g > 33) / len(gaps)
        print("%-18s frame gaps (%d): p50 %.1f p95 %.1f p99 %.1f max %.1f ms; over 33 ms %.1f %%" %
              (name, len(gaps), at(gaps, 0.5), at(gaps, 0.95), at(gaps, 0.99), gaps[-1], 100 * over))
    if rss:
        print("%-18s resident memory: median %.0f MiB, max %.0f MiB" % (name, statistics.median(rss), max(rss)))
    sys.stdout.flush()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", default=os.path.join(ROOT, "build", "app", "navorin"))
    p.add_argument("--tools", default=os.path.join(ROOT, "build", "tools", "navorin-tools"))
    p.add_argument("--seconds", type=int, default=24)
    p.add_argument("--modes", default="pan,panzoom,drag")
    p.add_argument("--ships-off", action="store_true", help="the same run with the ships layer off, for comparison")
    p.add_argument("--both", action="store_true", help="each mode with ships, then each without")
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
            for ships in ([True, False] if a.both else [not a.ships_off]):
                for mode in a.modes.split(","):
                    run_mode(a, tmp, data, env, port, mode, ships)
        finally:
            source.kill()
            source.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
