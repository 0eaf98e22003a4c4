#!/usr/bin/python3
"""Track recording end to end on 127.0.0.1: a sailing log replayed over TCP moves the boat in
a real core (`navorin-tools core-shell`); track_start, points taken by the core's own 2-second
recorder, the core killed with SIGKILL and started again (the recording goes on in a new
segment), track_stop, and the saved file read back by gpsbabel."""
import calendar
import json
import math
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from shell_driver import CoreShell  # noqa: E402
from checks import check, failures  # noqa: E402

DATA = os.environ.get("NAVORIN_SHARED_DATA", "tests/data")
LOG = os.path.join(DATA, "nmea0183", "bundg_zeus_9.nmea")
# The log replayed at 70 lines a second moves the boat about 12 m (at most 22 m) between two
# of the recorder's 2-second ticks: well under the spacing, so that a recorder keeping the 20 m
# default instead of the setting puts points less than 45 m apart.
RATE = 70
SPACING = 45
DEFAULT_SPACING = 20


def free_port():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def metres(a, b):
    # The core's own sphere: haversine on a diameter of 12,742,017.6 m.
    la1, lo1, la2, lo2 = map(math.radians, (a[0], a[1], b[0], b[1]))
    h = math.sin((la2 - la1) / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin((lo2 - lo1) / 2) ** 2
    return 12742017.6 * math.asin(math.sqrt(min(h, 1.0)))


def gpsbabel_csv(args):
    out = subprocess.run(["gpsbabel", *args, "-o", "unicsv", "-F", "-"], capture_output=True, text=True,
                         check=True, timeout=60).stdout.splitlines()
    head = out[0].split(",")
    return [dict(zip(head, line.split(","))) for line in out[1:]]


def sentence_positions(path):
    with open(path, errors="replace") as f:
        return sentence_positions_of(f)


def sentence_positions_of(lines):
    def degrees(value, hemisphere, width):
        d = int(value[:width]) + float(value[width:]) / 60
        return -d if hemisphere in "SW" else d
    out = []
    for line in lines:
        fields = line.strip().split("*")[0].split(",")
        kind = fields[0][3:]
        at = {"GGA": 2, "GLL": 1, "RMC": 3}.get(kind)
        if at is None or len(fields) < at + 4 or not fields[at] or not fields[at + 2]:
            continue
        try:
            out.append((degrees(fields[at], fields[at + 1], 2), degrees(fields[at + 2], fields[at + 3], 3)))
        except ValueError:
            continue
    return out


def longest_tick(path, rate):
    # The farthest the replayed boat goes in one 2-second tick of the recorder: the GGA
    # positions of the log, taken every 2 * rate lines.
    with open(path, errors="replace") as f:
        lines = [l for l in f if l.strip()]
    fixes = [(i, p) for i, l in enumerate(lines) for p in sentence_positions_of([l]) if "GGA" in l[:6]]
    # A tick's newest fix may be up to one gap between fixes older than the tick.
    span = 2 * rate + max(b[0] - a[0] for a, b in zip(fixes, fixes[1:]))
    return max(metres(p, q) for i, p in fixes for j, q in fixes if 0 < j - i <= span)


def recording(s):
    return s["track_recording"] or {}


def connected_shell(settings, port):
    shell = CoreShell(["--settings", settings])
    shell.send({"cmd": "connect_tcp", "host": "127.0.0.1", "port": port})
    s = shell.until(lambda s: s["vessel"]["position"] is not None, 15)
    check(s["vessel"]["position"] is not None, "the replayed log gives the boat a position")
    return shell, s


def main():
    subprocess.run(["gpsbabel", "-V"], check=True, capture_output=True)
    # Positions of the replayed log, as gpsbabel reads it, and those of its GGA, GLL and RMC
    # sentences one by one: gpsbabel keeps one position a second, where the sentences of that
    # second differ in the last digit, and the core may take any of them.
    fixes = [(float(r["Latitude"]), float(r["Longitude"]))
             for r in gpsbabel_csv(["-i", "nmea", "-f", LOG, "-x", "transform,wpt=trk,del"])]
    fixes += sentence_positions(LOG)
    step = longest_tick(LOG, RATE)
    check(step < SPACING - DEFAULT_SPACING, "the replayed boat goes at most %.1f m a tick, less than the spacing "
          "less the default, so that the default would put points closer than the spacing" % step)
    port = free_port()
    src = subprocess.Popen([sys.executable, os.path.join(HERE, "..", "connections", "nmea_source.py"), LOG,
                            "--port", str(port), "--rate", str(RATE)], stdout=subprocess.PIPE, text=True)
    src.stdout.readline()
    shell = None
    try:
        with tempfile.TemporaryDirectory() as tmp:
            settings = os.path.join(tmp, "settings.db")
            tracks = os.path.join(tmp, "saved", "tracks")
            log = os.path.join(tracks, "recording.log")
            shell, s = connected_shell(settings, port)
            ahead_keys = ["active", "length_m", "half_width_m", "hazards", "alert", "warning", "can_ack", "chime",
                          "sounding"]
            check(list(s["ahead"].keys()) == ahead_keys, "the ahead section has its listed keys: %s" % list(s["ahead"]))
            # Neither a spacing of 0 nor a text reaches the recorder through the core.
            for bad in (0, "twenty"):
                shell.send({"cmd": "settings_set", "key": "boat.track_spacing", "value": DEFAULT_SPACING})
                shell.until(lambda s: s["settings"]["last_error"] is None, 5)
                shell.send({"cmd": "settings_set", "key": "boat.track_spacing", "value": bad})
                s = shell.until(lambda s: s["settings"]["last_error"] is not None, 5)
                check(s["settings"]["last_error"] is not None and s["settings"]["values"]["boat.track_spacing"]
                      == DEFAULT_SPACING, "a track spacing of %r is refused: %r" % (bad, s["settings"]["last_error"]))
            shell.send({"cmd": "settings_set", "key": "boat.track_spacing", "value": SPACING})
            s = shell.until(lambda s: s["settings"]["values"]["boat.track_spacing"] == SPACING, 5)
            check(s["settings"]["values"]["boat.track_spacing"] == SPACING, "track spacing set")
            started = time.time()
            shell.send({"cmd": "track_start"})
            s = shell.until(lambda s: recording(s).get("points", 0) >= 4, 60)
            first = recording(s)
            check(first.get("points", 0) >= 4, "the recorder task takes points while the boat moves: %r" % first)
            with open(log) as f:
                lines = f.read().splitlines()
            check(lines[0] == "start %d" % first["start_unix"], "recording.log starts with its start line")
            points = [l.split(" ") for l in lines[1:]]
            check(all(len(p) == 3 and len(p[1].split(".")[1]) == 7 and len(p[2].split(".")[1]) == 7 for p in points),
                  "point lines carry the time and seven decimals")
            check(len(points) >= first["points"], "every point shown is in the log (%d lines, %d points)"
                  % (len(points), first["points"]))

            # A kill loses nothing recorded: the next start goes on in a new segment. Nor does it
            # lose a marker, a route point or a setting that the state document already shows.
            shell.send({"cmd": "marker_add", "lat": 52.849, "lon": 5.31, "icon": "rock", "name": "Kept"})
            shell.send({"cmd": "route_add", "lat": 52.86, "lon": 5.32})
            s = shell.until(lambda s: len(s["markers"]) == 1 and len(s["route"]["waypoints"]) == 1, 10)
            check(len(s["markers"]) == 1 and len(s["route"]["waypoints"]) == 1, "marker and route point shown")
            held = recording(s)["points"]
            shell.p.send_signal(signal.SIGKILL)
            shell.p.wait(10)
            shell = None
            shell, s = connected_shell(settings, port)
            check(recording(s).get("points", 0) >= held, "the recording is back after the kill: %r" % s["track_recording"])
            check([m["name"] for m in s["markers"]] == ["Kept"] and s["route"]["waypoints"] == [[52.86, 5.32]]
                  and s["settings"]["values"]["boat.track_spacing"] == SPACING,
                  "marker, route point and setting shown before the kill are there after it")
            with open(log) as f:
                check("seg" in f.read().splitlines(), "recording.log holds a segment line after the restart")
            s = shell.until(lambda s: recording(s).get("points", 0) >= held + 3, 60)
            total = recording(s).get("points", 0)
            check(total >= held + 3, "points after the restart join the recording (%d, then %d)" % (held, total))

            shell.send({"cmd": "track_stop", "utc_offset_min": 0})
            s = shell.until(lambda s: s["track_recording"] is None and len(s["tracks"]) == 1, 10)
            stopped = time.time()
            check(s["track_recording"] is None and s["saved_error"] is None, "track_stop closes the recording")
            check(len(s["tracks"]) == 1 and s["tracks"][0]["shown"], "one saved track, shown at once")
            check(not os.path.exists(log), "recording.log removed once the track is saved")
            saved = s["tracks"][0]
            n = saved["points"]
            check(n >= total, "the saved track holds every point (%d of %d)" % (n, total))
            path = os.path.join(tracks, saved["id"] + ".gpx")
            check(oct(os.stat(path).st_mode & 0o777) == "0o600", "the track file is private")

            rows = gpsbabel_csv(["-t", "-i", "gpx", "-f", path])
            check(len(rows) == n, "gpsbabel reads %d points, the state lists %d" % (len(rows), n))
            got = [(float(r["Latitude"]), float(r["Longitude"])) for r in rows]
            check(all(min(metres(p, f) for f in fixes) < 1.0 for p in got),
                  "every saved point is a position of the replayed log")
            check(all(metres(a, b) >= SPACING - 0.2 for a, b in zip(got, got[1:])),
                  "consecutive points lie at least the track spacing apart")
            times = [calendar.timegm(time.strptime(r["Date"] + " " + r["Time"], "%Y/%m/%d %H:%M:%S"))
                     for r in rows if "Date" in r]
            check(len(times) == n and all(started - 2 <= t <= stopped + 2 for t in times)
                  and times == sorted(times), "point times are whole seconds of the recording, in order")
            with open(path) as f:
                ours = f.read().count("<trkseg>")
            again = subprocess.run(["gpsbabel", "-i", "gpx", "-f", path, "-o", "gpx", "-F", "-"], capture_output=True,
                                   text=True, check=True, timeout=60).stdout
            check(ours == 2 and again.count("<trkseg>") == 2, "two segments, one before and one after the restart")
            lines = json.loads(shell.line(":get tracks"))["features"]
            check(len(lines) == 1 and len(lines[0]["geometry"]["coordinates"]) == 2,
                  "the chart's GeoJSON draws the track in two lines")
            drawn = [(c[1], c[0]) for line in lines[0]["geometry"]["coordinates"] for c in line]
            check(len(drawn) == n and all(metres(a, b) < 0.2 for a, b in zip(drawn, got)),
                  "the chart draws the points gpsbabel reads")
            shell.close()
            shell = None
    finally:
        if shell:
            shell.p.kill()
        src.kill()
        src.wait()
    if failures:
        sys.exit("FAILED: " + "; ".join(failures))
    print("track recording end to end: ok")


main()
