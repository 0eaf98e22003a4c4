#!/usr/bin/env python3
"""How long the window takes to show its first frame: from the start of the process to the
first frame swapped, for the program with an installed chart set (the NOAA cell of Annapolis,
found in the charts folder and built into a chart set by a first, untimed run) and for a bare
Qt Quick window (bench/frontend/bare_window: one Rectangle, the same Qt and graphics set-up).

The runtime folder (where the program prepares its styles and icons) is on disk, as on a
kiosk with no login session, where the program makes it under /tmp; --runtime-in /dev/shm
puts it in memory, as a desktop session's /run/user does.

Both tell their steps on standard error when NAVORIN_START_TIMES is set ("start-time <step>
<monotonic seconds>"); the start is this script's own monotonic clock right before it starts
the process, so the time to load the program and its libraries counts too. Runs alternate
between the two windows; each run gets a fresh copy of the same settings file.

Run: /usr/bin/python3 bench/frontend/first_frame.py [--runs 12] [--program build/app/navorin] [--before <earlier build>]
Prints min/median/max of the first frame for each window, and the median time of each step.
By default the windows are offscreen (Qt Quick's software renderer); under Xvfb they draw with
OpenGL on Mesa:
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 bench/frontend/first_frame.py"""
import argparse
import glob
import os
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
CELL = os.path.join(ROOT, "tests", "data", "enc", "US4MD81M")
# A sailor who has read the first-run notice and answered the boat Wi-Fi question.
ANSWERED = ["--set", "app.notice_accepted=true", "--set", "connections.boat_wifi_asked=true"]


def chart_set_built(charts):
    sets = [f for f in glob.glob(os.path.join(charts, "chartset-*.style.json")) if ".building." not in f]
    db = os.path.join(charts, "charts.db")
    if not sets or not os.path.exists(db):
        return False
    try:
        c = sqlite3.connect("file:%s?mode=ro" % db, uri=True, timeout=5)
        try:
            return [r[0] for r in c.execute("SELECT name FROM installed")] == ["US4MD81M"]
        finally:
            c.close()
    except sqlite3.Error:
        return False


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def charts_with_cell(tmp):
    """A new charts folder in tmp holding the cell, where the program finds it."""
    charts = os.path.join(tmp, "charts")
    cells = os.path.join(charts, "cells", "US4MD81M")
    os.makedirs(cells, mode=0o700)
    for f in sorted(os.listdir(CELL)):
        if f.startswith("US4MD81M."):
            shutil.copy(os.path.join(CELL, f), cells)
    return charts


def install_chart_set(a, tmp, env):
    """A charts folder holding the cell, and a settings file, after the program has found the
    cell there and built its chart set."""
    charts = charts_with_cell(tmp)
    settings = os.path.join(tmp, "settings-template.db")
    with open(os.path.join(tmp, "setup.log"), "w") as log:
        proc = subprocess.Popen([a.program, "--settings", settings, "--charts", charts, "--data", os.path.join(tmp, "data"),
                                 "--size", "1280x800"] + ANSWERED, env=env, stdout=log, stderr=log)
        try:
            deadline = time.monotonic() + 300
            while not chart_set_built(charts):
                if proc.poll() is not None or time.monotonic() > deadline:
                    sys.exit("the chart set was not built; see %s" % os.path.join(tmp, "setup.log"))
                time.sleep(0.2)
        finally:
            stop(proc)
    return settings, charts


def copy_settings(template, settings):
    # The template was left by a killed run: its write-ahead log belongs with it.
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(settings + suffix):
            os.remove(settings + suffix)
        if os.path.exists(template + suffix):
            shutil.copy(template + suffix, settings + suffix)


def one_run(args, env, deadline_s=60):
    """The steps of one start, in seconds from just before the process was started."""
    env = dict(env, NAVORIN_START_TIMES="1")
    with tempfile.TemporaryFile("w+") as err:
        t0 = time.monotonic()
        proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=err, text=True)
        steps = {}
        deadline = t0 + deadline_s
        seen = ""
        try:
            while "first-frame" not in steps:
                if proc.poll() is not None or time.monotonic() > deadline:
                    break
                time.sleep(0.005)
                err.seek(0)
                text = err.read()
                # Whole lines only: the program may be half way through one.
                seen = text[:text.rfind("\n") + 1]
                for line in seen.splitlines():
                    parts = line.split()
                    if len(parts) == 3 and parts[0] == "start-time":
                        steps.setdefault(parts[1], float(parts[2]) - t0)
        finally:
            stop(proc)
    if "first-frame" not in steps:
        sys.exit("no first frame from %s" % " ".join(args))
    return steps


def summary(name, runs):
    frames = sorted(r["first-frame"] for r in runs)
    print("%-8s first frame (%d runs): min %.3f  median %.3f  max %.3f s" %
          (name, len(frames), frames[0], statistics.median(frames), frames[-1]))
    order = sorted(runs[0], key=lambda k: runs[0][k])
    print("%-8s median of each step: %s" % (name, "  ".join("%s %.3f" % (k, statistics.median(r[k] for r in runs if k in r))
                                                              for k in order)))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--program", default=os.path.join(ROOT, "build", "app", "navorin"))
    p.add_argument("--before", help="another build of the program (an earlier commit), timed in turns with --program")
    p.add_argument("--bare", default=os.path.join(ROOT, "build", "bench", "frontend", "bare_window"))
    p.add_argument("--runs", type=int, default=12)
    p.add_argument("--only", choices=["program", "bare"], help="time one of the two windows")
    p.add_argument("--screenshot", help="after the runs, a picture of the program's window at its first frames, to see what it shows")
    p.add_argument("--screenshot-after", default="0.6", help="seconds into the run for --screenshot (default 0.6)")
    p.add_argument("--runtime-in", help="make the runtime folder inside this one (e.g. /dev/shm) instead of the work folder on disk")
    p.add_argument("--keep", help="an empty folder to work in, kept afterwards (to profile a start with its charts and settings)")
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        tmp = a.keep or scratch
        data, runtime, home = (os.path.join(tmp, d) for d in ("data", "runtime", "home"))
        for d in (data, runtime, home):
            os.makedirs(d, mode=0o700)
        if a.runtime_in:
            # A runtime folder in memory, as a desktop session's /run/user gives.
            runtime = tempfile.mkdtemp(prefix="first-frame-runtime-", dir=a.runtime_in)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, NAVORIN_CHART_SERVER="https://127.0.0.1:9",
                   NAVORIN_FORECAST_SERVER="https://127.0.0.1:9",
                   QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
        print("platform %s" % env["QT_QPA_PLATFORM"])
        template = charts = None
        if a.only != "bare":
            template, charts = install_chart_set(a, tmp, env)
        settings = os.path.join(tmp, "settings.db")
        options = ["--settings", settings, "--charts", charts, "--data", data, "--size", "1280x800"] + ANSWERED
        program = [a.program] + options
        runs = {"before": [], "program": [], "bare": []}
        for _ in range(a.runs):
            if a.only != "bare":
                if a.before:
                    copy_settings(template, settings)
                    runs["before"].append(one_run([a.before] + options, env))
                copy_settings(template, settings)
                runs["program"].append(one_run(program, env))
            if a.only != "program":
                runs["bare"].append(one_run([a.bare], env))
        for name in ("before", "program", "bare"):
            if runs[name]:
                summary(name, runs[name])
        if a.screenshot and a.only != "bare":
            copy_settings(template, settings)
            subprocess.run(program + ["--screenshot", a.screenshot, "--screenshot-after", a.screenshot_after], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        if a.runtime_in:
            shutil.rmtree(runtime, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
