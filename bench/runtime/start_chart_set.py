#!/usr/bin/env python3
"""How long the core takes from its start to the first state document naming the chart set:
`navorin-tools core-shell --settings S --charts C` over a charts folder holding the NOAA cell of
Annapolis, its chart set built by a first, untimed run, and a settings folder with a kept
forecast listing. The time runs from this script's start of the process to the first
`:state` answer whose charts.chartset is set.

Run: /usr/bin/python3 bench/runtime/start_chart_set.py [--runs 10] [--tools build/tools/navorin-tools] [--before <earlier navorin-tools>]
Prints min/median/max in milliseconds for each program; runs alternate between them."""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(HERE, "..", "frontend"))
from first_frame import charts_with_cell  # noqa: E402


def run(tools, settings, charts, limit=300):
    """Milliseconds to the first state naming the chart set."""
    t0 = time.monotonic()
    p = subprocess.Popen([tools, "core-shell", "--settings", settings, "--charts", charts], stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
    try:
        while time.monotonic() - t0 < limit:
            p.stdin.write(":state\n")
            p.stdin.flush()
            line = p.stdout.readline()
            if not line:
                raise RuntimeError("core-shell ended")
            if line.startswith("{") and json.loads(line)["charts"].get("chartset"):
                return (time.monotonic() - t0) * 1000
        raise RuntimeError("no chart set within %d s" % limit)
    finally:
        p.stdin.close()
        try:
            p.wait(30)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--tools", default=os.path.join(ROOT, "build", "tools", "navorin-tools"))
    ap.add_argument("--before")
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="start-chart-set-")
    try:
        charts = charts_with_cell(tmp)
        settings = os.path.join(tmp, "home", "settings.db")
        os.makedirs(os.path.join(tmp, "home", "weather"))
        with open(os.path.join(tmp, "home", "weather", "pieces.json"), "w") as f:
            f.write("[]")
        run(a.tools, settings, charts)  # builds the chart set
        programs = [("now", a.tools)] + ([("before", a.before)] if a.before else [])
        times = {name: [] for name, _ in programs}
        for _ in range(a.runs):
            for name, tools in programs:
                times[name].append(run(tools, settings, charts))
        for name, t in times.items():
            print("%s: min %.0f ms, median %.0f ms, max %.0f ms (%d runs)" % (name, min(t), statistics.median(t), max(t), len(t)))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
