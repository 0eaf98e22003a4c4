#!/usr/bin/env python3
"""Hours of use of the real window, measured: the program under an Xvfb of its own with a
moving boat and 200 moving AIS targets (bench/fleet_feed.py), over the compiled NOAA chart of
Annapolis, driven through every page and the panels a sailor opens by real pointer input (the
X server's XTEST extension, through libXtst). Not a test: a benchmark to run again.

Run: /usr/bin/python3 bench/long_run.py [--minutes 120] [--program build/app/navorin] [--wrap "heaptrack -o F"]
     [--ships 200] [--layers [tides,currents,wind]] [--pin 0-3] [--size 1280x800]

Each cycle (about four minutes): the Chart page (the chart dragged, the layers card opened and
closed, a tap on the water that opens the explanation, closed again), the Dashboard, the
Storage page and the Settings page. Printed:
- for every page visit, the window's CPU (share of one core, all its threads: the GUI thread,
  the core, llvmpipe's drawing threads) and, on the static pages (Storage, Settings), the
  frames swapped per minute: nothing moves there, so it should be 0;
- every minute, the resident memory and the poll's GUI-thread time (median, max), and the
  program's own memory line: what the allocator holds from the system (against the resident set:
  pages it keeps against the GL driver's and the code's), what the GUI and the render threads'
  heaps hold and have in use, the map's caches and textures, and the allocator's resident pages
  by the thread that owns them;
- at the end, each page's CPU in the first cycle against the last, memory over the run, the
  static pages' memory by stretch of the run with the line it follows after the tenth minute
  (the resident set, and apart its own pages and the pages of the files it maps: code read
  from disk, which the kernel shares with its page cache, then the allocator's pages by thread),
  and the threads the window started after the tenth minute (the map's painters stay; a thread
  pool that ends idle threads starts new ones when work comes again).
--layers starts with the tide, current and wind layers on (or those it names). The fleet's rings pass the boat, so the
close-ship alarm sounds most of the time and its card, shown over every page, changes as the ships
move: --no-ship-alarms turns that alarm off, for pages where nothing moves at all."""
import argparse
import collections
import ctypes
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
sys.path.insert(0, os.path.join(HERE, "map_item"))
import chart_view_fps as fps  # noqa: E402  (Xvfb, pinning, memory)

CLK_TCK = os.sysconf("SC_CLK_TCK")


class Pointer:
    """Real pointer input into the X display: moves, presses, drags."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.d = self.x11.XOpenDisplay(display.encode())
        if not self.d:
            raise SystemExit("cannot open the display %s" % display)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.d, -1, int(x), int(y), 0)
        self.x11.XFlush(self.d)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.d, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.d)

    def tap(self, x, y):
        self.move(x, y)
        time.sleep(0.05)
        self.button(True)
        time.sleep(0.08)
        self.button(False)
        time.sleep(0.05)

    def drag(self, a, b, steps=30, seconds=0.5):
        self.move(*a)
        time.sleep(0.05)
        self.button(True)
        for i in range(1, steps + 1):
            self.move(a[0] + (b[0] - a[0]) * i / steps, a[1] + (b[1] - a[1]) * i / steps)
            time.sleep(seconds / steps)
        # Held still before the finger lifts: no fling, so the map moves by the drag alone.
        time.sleep(0.3)
        self.button(False)
        time.sleep(0.05)

    def key(self, keysym):
        code = self.x11.XKeysymToKeycode(self.d, keysym)
        self.xtst.XTestFakeKeyEvent(self.d, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.d, code, 0, 0)
        self.x11.XFlush(self.d)


XK_ESCAPE = 0xFF1B


class Ender:
    def __init__(self, proc):
        self.proc = proc

    def poll(self):
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
            self.proc.wait(timeout=120)
        except (OSError, subprocess.TimeoutExpired):
            pass
        return 0

    def wait(self, timeout=None):
        return 0


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        parts = f.read().rsplit(")", 1)[1].split()
    return (int(parts[11]) + int(parts[12])) / CLK_TCK


def program_pid(top, program, wait=20):
    """The process that runs the program: the top one itself, or under a wrapper one of its
    descendants, so that CPU and memory are the program's and not the wrapper's."""
    want = os.path.realpath(program)
    stop_at = time.monotonic() + wait
    while True:
        todo = [top]
        while todo:
            pid = todo.pop()
            try:
                if os.path.realpath("/proc/%d/exe" % pid) == want:
                    return pid
                with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                    todo += [int(c) for c in f.read().split()]
            except OSError:
                pass
        if time.monotonic() > stop_at:
            return top
        time.sleep(0.1)


class Output:
    """The program's printed lines, read as they come: frames swapped and poll times."""

    def __init__(self, proc):
        self.lock = threading.Lock()
        self.frames = 0  # swapped since the start
        self.polls = []  # GUI-thread ms of each 2 s report's median and max
        self.lines = []
        self.memory = ""  # the program's latest memory line: allocator and caches
        threading.Thread(target=self.read, args=(proc.stdout,), daemon=True).start()

    def read(self, stream):
        for line in stream:
            with self.lock:
                m = re.match(r"frames swapped: (\d+)", line)
                if m:
                    self.frames += int(m.group(1))
                m = re.match(r"poll on the GUI thread: min ([0-9.]+) median ([0-9.]+) max ([0-9.]+)", line)
                if m:
                    self.polls.append((float(m.group(2)), float(m.group(3))))
                if line.startswith("memory: "):
                    self.memory = line[len("memory: "):].strip()
                self.lines.append(line)
                del self.lines[:-50]

    def frames_now(self):
        with self.lock:
            return self.frames

    def memory_now(self):
        with self.lock:
            return self.memory

    def take_polls(self):
        with self.lock:
            p, self.polls = self.polls, []
            return p


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", default=os.path.join(ROOT, "build", "app", "navorin"))
    p.add_argument("--tools", default=os.path.join(ROOT, "build", "tools", "navorin-tools"))
    p.add_argument("--minutes", type=float, default=120)
    p.add_argument("--ships", type=int, default=200)
    p.add_argument("--layers", nargs="?", const="tides,currents,wind", default="",
                   help="the tide, current and wind layers on, or those named (e.g. --layers tides,wind)")
    p.add_argument("--no-ship-alarms", action="store_true",
                   help="the close-ship alarm off: the fleet passes the boat, and the alarm card's text, shown over every page, "
                        "changes with it")
    p.add_argument("--size", default="1280x800")
    p.add_argument("--wrap", help="a command the program runs under, e.g. 'heaptrack -o /tmp/window' "
                                  "(CPU and memory are still the program's own, not the wrapper's)")
    p.add_argument("--pin", help="cores for the program, its Xvfb and the feed (taskset -c), e.g. 0-3")
    p.add_argument("--static-seconds", type=float, default=60, help="time on each static page")
    p.add_argument("--boat-lap", type=float, help="minutes the boat takes round its circle (21 if not given; 0: it "
                                                  "lies still), to tell what grows with the ground it covers")
    a = p.parse_args()
    a.xvfb = True
    helpers = []
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        return run(a, helpers)
    finally:
        fps.stop(helpers)


def run(a, helpers):
    w, h = (int(v) for v in a.size.split("x"))
    cell = os.path.join(ROOT, "tests", "data", "enc", "US4MD81M", "US4MD81M.000")
    with tempfile.TemporaryDirectory() as tmp:
        data, runtime, home = (os.path.join(tmp, d) for d in ("data", "runtime", "home"))
        for d in (data, runtime, home):
            os.makedirs(d, mode=0o700)
        # Nothing the window would fetch (charts, forecasts) leaves the machine: both servers are
        # a closed port here, so the forecast's update fails and pauses as it does offline at sea.
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, NAVORIN_PRINT_TIMES="1",
                   NAVORIN_CHART_SERVER="https://127.0.0.1:9", NAVORIN_FORECAST_SERVER="https://127.0.0.1:9")
        subprocess.run(fps.pinned(a, [a.tools, "compile", "-j", "4", os.path.join(data, "US4MD81M.mbtiles"), cell]),
                       env=env, check=True, capture_output=True)
        helpers.append(fps.start_xvfb(a, env))
        feed = subprocess.Popen(fps.pinned(a, [sys.executable, os.path.join(HERE, "fleet_feed.py"), "--ships", str(a.ships),
                                               "--boat"] + ([] if a.boat_lap is None else ["--boat-lap", str(a.boat_lap)])),
                                stdout=subprocess.PIPE, text=True)
        helpers.append(feed)
        port = int(feed.stdout.readline())
        args = [a.program, "--new-instance", "--settings", os.path.join(tmp, "settings.db"),
                "--charts", os.path.join(tmp, "charts"), "--data", data, "--chart", "US4MD81M",
                "--nmea", "127.0.0.1:%d" % port, "--size", a.size, "--page", "chart",
                "--view", "38.975,-76.47,13",
                # The first-run notice taken as read: it would hold the chart's drags under it.
                "--set", "app.notice_accepted=true"]
        for layer in filter(None, a.layers.split(",")):
            args += ["--set", "map.%s=true" % layer]
        if a.no_ship_alarms:
            args += ["--set", "alarms.ships=false"]
        # The wrapper inside the pinning: a wrapper such as heaptrack follows its own child, not
        # what a taskset in front of the program would exec.
        if a.wrap:
            args = a.wrap.split() + args
        args = fps.pinned(a, args)
        proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                start_new_session=bool(a.wrap))
        helpers.append(proc)
        if a.wrap:
            # The wrapper's program asked to end, and given time, so that the wrapper writes its record.
            helpers.insert(0, Ender(proc))
        out = Output(proc)
        program = program_pid(proc.pid, a.program)
        pointer = Pointer(env["DISPLAY"])
        boat = ("the boat moving" if a.boat_lap is None else
                "the boat lying still" if a.boat_lap <= 0 else "the boat moving, a lap in %g minutes" % a.boat_lap)
        print("window %s, %d ships moving, %s, layers %s, ship alarms %s, cores %s, for %g minutes" %
              (a.size, a.ships, boat, a.layers.replace(",", "+") or "default", "off" if a.no_ship_alarms else "on",
               a.pin or "any", a.minutes))
        sys.stdout.flush()
        time.sleep(12)  # the window made, the chart drawn, the feed coming in

        # The rail on the left (landscape): 88 px wide, 72 px a place.
        rail = {"dashboard": (44, 36), "chart": (44, 108), "storage": (44, 180), "settings": (44, 252)}
        middle = (88 + (w - 88) / 2, h / 2)
        start = time.monotonic()
        end = start + a.minutes * 60
        next_memory = start
        memory = []
        visits = {}  # page -> [cpu share of each visit]
        statics = {}  # page -> [frames per minute of each visit]
        # (minute, resident MiB, allocator committed MiB) at the end of each static visit: the same
        # screen each time, so a rise from cycle to cycle is the window's own growth.
        still = []
        threads = {}  # thread id -> (minute first seen, name)
        cycle = 0

        def sample_threads():
            try:
                tids = os.listdir("/proc/%d/task" % program)
            except OSError:
                return
            for tid in tids:
                if tid not in threads:
                    try:
                        with open("/proc/%d/task/%s/comm" % (program, tid)) as f:
                            name = f.read().strip()
                    except OSError:
                        name = "?"
                    threads[tid] = ((time.monotonic() - start) / 60, name)

        def minute_report():
            nonlocal next_memory
            while time.monotonic() >= next_memory:
                rss = fps.resident_mib(program)
                polls = out.take_polls()
                med = statistics.median(x[0] for x in polls) if polls else float("nan")
                worst = max(x[1] for x in polls) if polls else float("nan")
                memory.append(rss)
                print("minute %3d: resident %.0f MiB; poll on the GUI thread median %.2f ms, max %.2f ms" %
                      (len(memory) - 1, rss or 0, med, worst))
                if out.memory_now():
                    print("            %s" % out.memory_now())
                sys.stdout.flush()
                next_memory += 60

        def dwell(seconds, during=None):
            stop_at = time.monotonic() + seconds
            actions = list(during or [])
            while time.monotonic() < stop_at:
                if proc.poll() is not None:
                    raise SystemExit("the program ended (%s): %s" % (proc.returncode, "".join(out.lines[-10:])))
                if actions and time.monotonic() >= stop_at - seconds + actions[0][0]:
                    actions.pop(0)[1]()
                minute_report()
                sample_threads()
                time.sleep(0.2)

        def visit(page, seconds, static=False, during=None):
            pointer.tap(*rail[page])
            dwell(3)  # the page shown and settled
            c0, f0, t0 = cpu_seconds(program), out.frames_now(), time.monotonic()
            dwell(seconds, during)
            time.sleep(2.2)  # the frame counter's next report covers the whole stay
            c1, f1, t1 = cpu_seconds(program), out.frames_now(), time.monotonic()
            share = 100 * (c1 - c0) / (t1 - t0)
            visits.setdefault(page, []).append(share)
            line = "cycle %d %-9s CPU %5.1f %% of a core" % (cycle, page, share)
            if static:
                per_minute = (f1 - f0) * 60 / (t1 - t0)
                statics.setdefault(page, []).append(per_minute)
                line += "; frames swapped %.1f a minute" % per_minute
                figures = out.memory_now() or ""
                own = re.search(r"allocator committed ([0-9.]+) MiB", figures)
                textures = re.search(r"textures ([0-9.]+) MiB", figures)
                heaps = [re.search(r"the %s thread's heap [0-9.]+ MiB, ([0-9.]+) MiB in use" % who, figures)
                         for who in ("GUI", "render")]
                rss = fps.resident_mib(program)
                anon, mapped = resident_parts(program)
                if rss:
                    still.append(((t1 - start) / 60, rss, float(own.group(1)) if own else float("nan"),
                                  float(textures.group(1)) if textures else float("nan"), anon, mapped,
                                  *(float(h.group(1)) if h else float("nan") for h in heaps),
                                  pages_by_thread(figures)))
            print(line)
            sys.stdout.flush()

        # The drags add up to nothing, so every cycle shows the same stretch of chart: memory that
        # still grows from cycle to cycle is the window's, not new ground's. On a small screen they
        # are half as long and a little lower, so that none starts on the ship alarm's card under
        # the top banner or on the wind key at the bottom left: a drag that starts on a card does
        # not move the chart, and the others would then carry it away, cycle after cycle.
        k = 1.0 if h >= 800 else 0.5
        centre = (middle[0], middle[1] + (0 if h >= 800 else 10))

        def at(dx, dy):
            return (centre[0] + k * dx, centre[1] + k * dy)
        chart_actions = [
            (5, lambda: pointer.drag(at(-150, 0), at(150, 60))),
            (12, lambda: pointer.drag(at(100, 50), at(-120, -40))),
            # A tap on the water opens the explanation (tide, current, wind at the spot)...
            (18, lambda: pointer.tap(*at(60, 90))),
            # ...and Esc closes it.
            (26, lambda: pointer.key(XK_ESCAPE)),
            (30, lambda: pointer.drag(at(0, 100), at(0, -100))),
            (35, lambda: pointer.drag(at(40, -115), at(-40, 115))),
        ]
        while time.monotonic() < end:
            visit("chart", 40, during=chart_actions)
            visit("dashboard", 30)
            visit("storage", a.static_seconds, static=True)
            visit("settings", a.static_seconds, static=True)
            cycle += 1
        print("\nsummary over %d cycles (%.0f minutes)" % (cycle, (time.monotonic() - start) / 60))
        for page, shares in visits.items():
            print("  %-9s CPU first %.1f %%, last %.1f %%, median %.1f %%, max %.1f %%" %
                  (page, shares[0], shares[-1], statistics.median(shares), max(shares)))
        for page, counts in statics.items():
            print("  %-9s frames swapped a minute: median %.1f, max %.1f" % (page, statistics.median(counts), max(counts)))
        if memory:
            after10 = memory[10:] or memory[-1:]
            print("  resident memory: start %.0f MiB, at 10 min %.0f MiB, end %.0f MiB, max after 10 min %.0f MiB" %
                  (memory[0], (memory[10] if len(memory) > 10 else memory[-1]), memory[-1], max(after10)))
        print_still_memory(still)
        late = collections.Counter(name for minute, name in threads.values() if minute >= 10)
        n_late = sum(late.values())
        print("  threads: %d seen in the first ten minutes, %d started after%s" %
              (len(threads) - n_late, n_late,
               "" if not late else " (%s)" % ", ".join("%s x%d" % (n, late[n]) for n in sorted(late))))
    return 0


def slope_per_hour(points):
    """Least-squares slope of (minute, value) points, per hour."""
    try:
        return 60 * statistics.linear_regression([p[0] for p in points], [p[1] for p in points]).slope
    except statistics.StatisticsError:  # fewer than two points, or all at one minute
        return float("nan")


def resident_parts(pid):
    """The resident set's own pages (heap, stacks, the drawing's buffers) and those of the files
    it maps (the program's and libraries' code, read from disk and shared with the page cache),
    in MiB."""
    parts = {}
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                key = line.split(":")[0]
                if key in ("RssAnon", "RssFile", "RssShmem"):
                    parts[key] = int(line.split()[1]) / 1024
    except OSError:
        pass
    return (parts.get("RssAnon", float("nan")) + parts.get("RssShmem", 0.0), parts.get("RssFile", float("nan")))


def print_still_memory(still):
    """The static pages' memory by stretch of the run, and its trend after the first ten minutes."""
    if not still:
        return
    bounds = [0, 10, 30, 60, 90, 120]
    while bounds[-1] < still[-1][0]:
        bounds.append(bounds[-1] + 30)
    # The map's textures: out of sight a map keeps only those it shows, which follow where the
    # chart was left, so the resident set less them is also given.
    print("  resident memory on the static pages, mean (min-max) MiB; allocator committed, mean; "
          "resident less the map's textures, mean; the program's own pages and its files' pages, mean; "
          "in use in the GUI and the render threads' heaps, mean:")
    for lo, hi in zip(bounds, bounds[1:]):
        part = [p for p in still if lo <= p[0] < hi]
        if part:
            print("    minutes %3d-%3d: %.1f (%.0f-%.0f); %.1f; %.1f; %.1f + %.1f; %.1f, %.1f  (%d visits)" %
                  (lo, hi, statistics.fmean(p[1] for p in part), min(p[1] for p in part),
                   max(p[1] for p in part), statistics.fmean(p[2] for p in part),
                   statistics.fmean(p[1] - p[3] for p in part), statistics.fmean(p[4] for p in part),
                   statistics.fmean(p[5] for p in part), statistics.fmean(p[6] for p in part),
                   statistics.fmean(p[7] for p in part), len(part)))
    late = [p for p in still if p[0] >= 10]
    print("  after minute 10, a straight line through them rises %.1f MiB an hour (allocator committed %.1f, "
          "resident less the textures %.1f, own pages %.1f, files' pages %.1f, in use in the GUI thread's heap %.1f "
          "and the render thread's %.1f)" %
          (slope_per_hour([(p[0], p[1]) for p in late]), slope_per_hour([(p[0], p[2]) for p in late]),
           slope_per_hour([(p[0], p[1] - p[3]) for p in late]), slope_per_hour([(p[0], p[4]) for p in late]),
           slope_per_hour([(p[0], p[5]) for p in late]), slope_per_hour([(p[0], p[6]) for p in late]),
           slope_per_hour([(p[0], p[7]) for p in late])))
    # Whose pages: the threads of one name together, those ended and the segments no thread owns.
    counted = [p for p in still if p[8]]
    names = sorted({n for p in counted for n in p[8]}, key=lambda n: -max(p[8].get(n, 0.0) for p in counted))
    names = [n for n in names if max(p[8].get(n, 0.0) for p in counted) >= 0.5]
    if names:
        counted_late = [p for p in counted if p[0] >= 10]
        stretches = [(lo, hi) for lo, hi in zip(bounds, bounds[1:]) if any(lo <= p[0] < hi for p in counted)]
        print("  the allocator's resident pages by thread on the static pages, mean MiB by stretch (%s), "
              "and the line after minute 10 in MiB an hour:" % ", ".join("%d-%d" % b for b in stretches))
        for n in names:
            means = [statistics.fmean(p[8].get(n, 0.0) for p in counted if lo <= p[0] < hi) for lo, hi in stretches]
            print("    %-22s %s; %+.1f" % (n, " ".join("%6.2f" % m for m in means),
                                           slope_per_hour([(p[0], p[8].get(n, 0.0)) for p in counted_late])))


def pages_by_thread(figures):
    """The memory line's allocator pages by thread name, in MiB (none when it has no such part)."""
    part = re.search(r"the allocator's resident pages by thread, [0-9.]+ MiB: ([^;]*)", figures)
    if not part:
        return {}
    out = {}
    for entry in part.group(1).split(", "):
        m = re.match(r"(.+?)(?: x\d+)? ([0-9.]+)$", entry.strip())
        if m:
            out[m.group(1)] = out.get(m.group(1), 0.0) + float(m.group(2))
    return out


if __name__ == "__main__":
    sys.exit(main())
