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
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 bench/map_item/chart_view_fps.py
or with --xvfb, which starts an Xvfb of its own. --pin 0-3 runs the program, its Xvfb and the
feed on those cores only.

--pi-proxy stands in for a Raspberry Pi 4 class board: the program, Xvfb and the feed on cores
0-3 (or --pin), a busy loop on each of those cores for the whole run so that every thread gets
about half a core, and Mesa's llvmpipe at LP_NUM_THREADS=2. It prints sysbench's events/s on
that proxy (cpu --cpu-max-prime=10000, one thread on one of the cores and one thread per core)
to compare with a Pi 4 (about 1,400-1,500 single thread on sysbench 1.0). --size 800x480 is the
small screen.

With NAVORIN_PRINT_TIMES=1 (always set here) the program reports, as the window runs them, each
poll's time on the GUI thread (signals and what their handlers do included), each state
document's writing time on the core's side and its reading (parsing, comparing, the ships'
views and GeoJSON) on the bridge's own thread (CPU time of the thread, so that time switched
out does not count); they are printed per mode as min/median/max. --ships N runs N moving targets
from bench/fleet_feed.py (all of a round sent at once, so that 2,000 keep ten reports a second).

--modes still counts the frames drawn while the view stays where it is and the ships on it
(sent once) keep still: nothing on the screen changes, so it should draw none."""
import argparse
import math
import os
import re
import shutil
import signal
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
    # Ships on circles, each a step further every round, round a point 0.053 degrees south of
    # the start view: at its zoom 13 (drag, still) the rings keep some tens of ships on the
    # screen. Pan and panzoom fly over the whole chart at zoom 15 or so, where the ships are
    # mostly off the screen: there they cost what their data costs more than their drawing.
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


def pinned(a, args):
    return ["taskset", "-c", a.pin] + args if a.pin else args


def run_mode(a, tmp, data, env, port, mode, ships):
    name = "%s-%s" % ("sailor" if a.as_sailor else mode, "ships" if ships else "noships")
    args = pinned(a, [a.program, "--new-instance", "--settings", os.path.join(tmp, name + ".db"),
                      "--charts", os.path.join(tmp, "charts"), "--data", data, "--chart", "US4MD81M",
                      "--nmea", "127.0.0.1:%d" % port] +
                     ([] if a.as_sailor else ["--bench", "--bench-mode", mode]) +
                     ["--view", "38.975,-76.47,13", "--size", a.size])
    if a.screenshot:
        args += ["--screenshot", a.screenshot.replace("MODE", name), "--screenshot-after", "%g" % a.screenshot_after]
    if not ships:
        args += ["--set", "map.ais=false"]
    args += a.program_args.split()
    if a.wrap:
        at_program = args.index(a.program)
        args = args[:at_program] + a.wrap.replace("MODE", name).split() + args[at_program:]
    if a.as_sailor:
        # Nothing the sailor's window would fetch leaves the machine.
        env = dict(env, NAVORIN_CHART_SERVER="https://127.0.0.1:9", NAVORIN_FORECAST_SERVER="https://127.0.0.1:9")
    with tempfile.TemporaryFile("w+") as out_file:
        proc = subprocess.Popen(args, env=env, stdout=out_file, stderr=subprocess.DEVNULL, text=True)
        # Resident memory sampled through the steady part of the run (after the first third).
        clock = time.monotonic()
        rss = []
        try:
            while proc.poll() is None and time.monotonic() - clock < a.seconds:
                time.sleep(0.25)
                if time.monotonic() - clock > a.seconds / 3:
                    r = resident_mib(proc.pid)
                    if r is not None:
                        rss.append(r)
        finally:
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
    if out and proc.returncode not in (0, -signal.SIGTERM, -signal.SIGKILL) and not fps:
        print("%-18s the program ended (%s): %s" % (name, proc.returncode, out[-400:]))
    if mode == "still":
        # Frames drawn after the first reports (the start: the chart and the ships coming in).
        counts = [round(f * 2) for f in fps]
        steady = counts[3:]
        print("%-18s frames drawn per 2 s: %s" % (name, " ".join("%d" % c for c in counts)))
        print("%-18s frames drawn while nothing changed (%d s): %d" % (name, 2 * len(steady), sum(steady)))
        if rss:
            print("%-18s resident memory: median %.0f MiB, max %.0f MiB" % (name, statistics.median(rss), max(rss)))
        sys.stdout.flush()
        return
    print_poll_times(name, out)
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
        over = sum(1 for g in gaps if g > 33)
        print("%-18s frame gaps (%d): p50 %.1f p95 %.1f p99 %.1f max %.1f ms; over 33 ms %d (%.1f %%)%s" %
              (name, len(gaps), at(gaps, 0.5), at(gaps, 0.95), at(gaps, 0.99), gaps[-1], over, 100 * over / len(gaps),
               ": " + " ".join("%.1f" % g for g in gaps if g > 33) if over else ""))
    if rss:
        print("%-18s resident memory: median %.0f MiB, max %.0f MiB" % (name, statistics.median(rss), max(rss)))
    memory = re.findall(r"^memory: (.*)$", out, re.M)
    if memory:
        print("%-18s the program's last memory line: %s" % (name, memory[-1]))
    sys.stdout.flush()


def print_poll_times(name, out):
    # Each 2 s report gives min, median and max; the first two cover the start.
    for label, key in (("poll on the GUI thread", "poll"), ("state document written", "document"),
                       ("state document read", "read")):
        rows = [tuple(float(v) for v in m) for m in
                re.findall(r"^%s: min ([0-9.]+) median ([0-9.]+) max ([0-9.]+)" % label, out, re.M)][2:]
        if rows:
            print("%-18s %s: min %.2f median %.2f max %.2f ms (median of the reports' medians; %d reports)" %
                  (name, key, min(r[0] for r in rows), statistics.median(r[1] for r in rows), max(r[2] for r in rows),
                   len(rows)))
    # The signals behind the longest polls: each report's longest of each, over the reports.
    longest = {}
    for line in re.findall(r"^longest signals of a poll \(ms\): (.*)$", out, re.M)[2:]:
        for part in line.split(", "):
            signal_name, _, ms = part.rpartition(" ")
            longest.setdefault(signal_name, []).append(float(ms))
    if longest:
        print("%-18s longest signals (ms, max / median of the reports it was in): %s" % (name, ", ".join(
            "%s %.2f / %.2f (%d)" % (k, max(v), statistics.median(v), len(v))
            for k, v in sorted(longest.items(), key=lambda kv: -max(kv[1]))[:6])))


def sysbench_events(cores, threads):
    try:
        out = subprocess.run(["taskset", "-c", cores, "sysbench", "cpu", "--cpu-max-prime=10000",
                              "--threads=%d" % threads, "--time=5", "run"], capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    m = re.search(r"events per second:\s*([0-9.]+)", out)
    return float(m.group(1)) if m else None


def start_busy_loops(cores):
    # One spinning process per core, at the program's own priority: the scheduler then gives
    # every thread on that core about half of it.
    loops = []
    for c in cores:
        loops.append(subprocess.Popen(["taskset", "-c", str(c), sys.executable, "-c", "while True: pass"],
                                      stdin=subprocess.DEVNULL))
    return loops


def stop(procs):
    for p in procs:
        if p.poll() is None:
            p.kill()
    for p in procs:
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass


def cpu_list(spec):
    cores = []
    for part in spec.split(","):
        lo, _, hi = part.partition("-")
        cores += range(int(lo), int(hi or lo) + 1)
    return cores


def start_xvfb(a, env):
    # A display of its own, its number chosen by Xvfb (-displayfd), as large as the window.
    w, h = (int(v) for v in a.size.split("x"))
    read, write = os.pipe()
    xvfb = subprocess.Popen(pinned(a, ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (max(w, 1280), max(h, 800)),
                                       "-nolisten", "tcp", "-noreset"]),
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    with os.fdopen(read, "rb") as f:
        while not number.endswith(b"\n"):
            chunk = f.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip().isdigit():
        stop([xvfb])
        raise SystemExit("Xvfb did not start")
    env["DISPLAY"] = ":" + number.decode().strip()
    env["QT_QPA_PLATFORM"] = "xcb"
    return xvfb


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", default=os.path.join(ROOT, "build", "app", "navorin"))
    p.add_argument("--tools", default=os.path.join(ROOT, "build", "tools", "navorin-tools"))
    p.add_argument("--seconds", type=int, default=24)
    p.add_argument("--modes", default="pan,panzoom,drag")
    p.add_argument("--ships", type=int, help="this many moving targets from bench/fleet_feed.py instead of the log of 200")
    p.add_argument("--boat", action="store_true", help="with --ships: the own boat too, moving, ten times a second")
    p.add_argument("--ships-off", action="store_true", help="the same run with the ships layer off, for comparison")
    p.add_argument("--both", action="store_true", help="each mode with ships, then each without")
    p.add_argument("--screenshot", help="a picture of each mode's window (MODE in the name is replaced), to see what it drew")
    p.add_argument("--screenshot-after", type=float, default=6, help="seconds into the run for --screenshot; the run ends there")
    p.add_argument("--program-args", default="", help="more arguments for the program, e.g. \"--hide ais-vector\"")
    p.add_argument("--as-sailor", action="store_true",
                   help="the window as a sailor runs it, without --bench (the map stays where --view puts it; the boat's "
                        "overlay, alarm card and banners shown); chart and forecast servers at 127.0.0.1:9. "
                        "Give one mode (e.g. --modes pan, where the ships move): only the poll figures mean anything")
    p.add_argument("--wrap", help="a command the program runs under (MODE in it is replaced), e.g. 'perf record -o /tmp/MODE.data --'")
    p.add_argument("--size", default="1280x800", help="the window's size, WxH (800x480 is the small screen)")
    p.add_argument("--xvfb", action="store_true", help="start an Xvfb of its own and draw with OpenGL there (xcb)")
    p.add_argument("--pin", help="cores for the program, its Xvfb and the feed (taskset -c), e.g. 0-3")
    p.add_argument("--pi-proxy", action="store_true",
                   help="a Raspberry Pi 4 class board: --xvfb, --pin 0-3 (or the cores given), a busy loop on each core, LP_NUM_THREADS=2")
    a = p.parse_args()
    if not re.fullmatch(r"[0-9]+x[0-9]+", a.size):
        p.error("--size wants WxH, e.g. 800x480")
    if a.pi_proxy:
        a.xvfb = True
        a.pin = a.pin or "0-3"
    if a.pin and not shutil.which("taskset"):
        p.error("--pin and --pi-proxy need taskset (util-linux)")
    helpers = []
    # Ctrl-C and a plain kill both end the run through the finally clauses below, so that no
    # busy loop or Xvfb is left behind.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit(129))
    # Even where the shell that started it ignores Ctrl-C (a job in the background).
    signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        return run_all(a, helpers)
    finally:
        stop(helpers)


def run_all(a, helpers):
    cell = os.path.join(ROOT, "tests", "data", "enc", "US4MD81M", "US4MD81M.000")
    with tempfile.TemporaryDirectory() as tmp:
        data, runtime, home = (os.path.join(tmp, d) for d in ("data", "runtime", "home"))
        for d in (data, runtime, home):
            os.makedirs(d, mode=0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"),
                   NAVORIN_PRINT_TIMES="1")
        subprocess.run(pinned(a, [a.tools, "compile", "-j", "4", os.path.join(data, "US4MD81M.mbtiles"), cell]), env=env, check=True,
                       capture_output=True)
        log = os.path.join(tmp, "fleet.nmea")
        still = a.modes == "still"
        # Still: every ship reported once, so none moves after the start.
        if not a.ships:
            fleet_log(log, rounds=1 if still else 300)
        if a.xvfb:
            helpers.append(start_xvfb(a, env))
        if a.pi_proxy:
            env["LP_NUM_THREADS"] = "2"
            cores = cpu_list(a.pin)
            helpers.extend(start_busy_loops(cores))
            if shutil.which("sysbench"):
                one = sysbench_events(str(cores[0]), 1)
                every = sysbench_events(a.pin, len(cores))
                print("pi proxy: cores %s, a busy loop on each, LP_NUM_THREADS=2, window %s; sysbench cpu --cpu-max-prime=10000: "
                      "%s events/s on one thread, %s on %d threads (a Pi 4: about 1,400-1,500 on one thread)" %
                      (a.pin, a.size, "%.0f" % one if one else "?", "%.0f" % every if every else "?", len(cores)))
            else:
                print("pi proxy: cores %s, a busy loop on each, LP_NUM_THREADS=2, window %s; sysbench is missing (scripts/setup installs it)"
                      % (a.pin, a.size))
            sys.stdout.flush()
        elif a.pin or a.xvfb:
            print("cores %s, %s, window %s" % (a.pin or "any", "Xvfb (xcb)" if a.xvfb else env["QT_QPA_PLATFORM"], a.size))
        if a.ships:
            feed = [sys.executable, os.path.join(HERE, "..", "fleet_feed.py"), "--ships", str(a.ships)] + (["--boat"] if a.boat else [])
        else:
            feed = [sys.executable, SOURCE, log, "--rate", "2000"]
        source = subprocess.Popen(pinned(a, feed + (["--once"] if still else [])), stdout=subprocess.PIPE, text=True)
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
