#!/usr/bin/env python3
"""The commands and background tasks that no other end-to-end test runs, through a real core
(`navorin-tools core-shell`), each seen in the state document or on disk.

The boat is a replayed instrument log on 127.0.0.1 (connect_tcp). The programs the core runs
are stand-ins on PATH, so that nothing here touches this machine or leaves it: nmcli says the
device is on a cafe's Wi-Fi, timedatectl keeps its time zone in a file of the test.
Each row: a name, the commands sent, and what must then hold (waited for, with a deadline).
"""
import json
import os
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "connections"))
from shell_driver import CoreShell  # noqa: E402
from end_to_end_test import free_port, source, SAIL, AIS  # noqa: E402
from checks import check, failures  # noqa: E402




def stand_ins(tmp):
    d = os.path.join(tmp, "bin")
    os.makedirs(d)
    programs = {
        "nmcli": "#!/bin/sh\necho 'yes:Cafe'\n",
        # show -p Timezone --value prints the zone; set-timezone keeps it and logs the call
        "timedatectl": f"""#!/bin/sh
zone="{tmp}/zone"; [ -f "$zone" ] || echo Europe/London > "$zone"
echo "$@" >> "{tmp}/timedatectl.log"
case "$2" in
  show) cat "$zone" ;;
  set-timezone) echo "$3" > "$zone" ;;
  list-timezones) printf 'Europe/Amsterdam\\nEurope/London\\n' ;;
esac
""",
    }
    for name, text in programs.items():
        with open(os.path.join(d, name), "w") as f:
            f.write(text)
        os.chmod(os.path.join(d, name), 0o755)
    return dict(os.environ, PATH=d + ":/usr/bin:/bin")


def read(path):
    with open(path) as f:
        return f.read()


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)


def boat_value(s, path):
    return next((v for v in s["boat_values"] if v["path"] == path), None)


def main():
    tmp = tempfile.mkdtemp(prefix="navorin-commands-")
    env = stand_ins(tmp)
    port = free_port()
    data = os.environ.get("NAVORIN_SHARED_DATA", "tests/data")
    src = source(port, os.path.join(data, "nmea0183", os.path.basename(SAIL)),
                 os.path.join(data, "nmea0183", os.path.basename(AIS)))
    gpx = os.path.join(tmp, "sail.gpx")
    with open(gpx, "w") as f:
        f.write("""<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>Morning sail</name><trkseg>
<trkpt lat="52.85" lon="5.31"><time>2026-06-01T08:00:00Z</time></trkpt>
<trkpt lat="52.86" lon="5.32"><time>2026-06-01T08:10:00Z</time></trkpt>
<trkpt lat="52.87" lon="5.33"><time>2026-06-01T08:20:00Z</time></trkpt>
</trkseg></trk></gpx>
""")
    sh = CoreShell(["--settings", os.path.join(tmp, "settings.db")], env)
    saved = os.path.join(tmp, "saved")
    now = time.time()
    memo = {}

    def remember(key, value):
        memo[key] = value
        return True

    # name, commands, condition on (state) -- waited for up to `seconds`
    rows = [
        ("connect_tcp: the boat's position from the replayed log",
         [{"cmd": "connect_tcp", "host": "127.0.0.1", "port": port}],
         lambda s: s["vessel"]["position"] is not None and s["settings"]["ready"]),
        ("time-zone job at start: the device's zone from timedatectl",
         [], lambda s: (s["time_zone"] or {}).get("zone") == "Europe/London"),
        ("time_zone_set: set through timedatectl and shown",
         [{"cmd": "time_zone_set", "zone": "Europe/Amsterdam"}],
         lambda s: (s["time_zone"] or {}).get("zone") == "Europe/Amsterdam"
         and "--no-ask-password set-timezone Europe/Amsterdam" in read(os.path.join(tmp, "timedatectl.log"))),
        ("look-ahead task: without charts nothing is watched while the boat moves",
         [], lambda s: s["ahead"]["active"] is False and s["ahead"]["hazards"] == [] and "inactive" not in s["ahead"]),
        ("anchor_drop at a point: the watch runs there and is kept in the settings",
         [{"cmd": "anchor_drop", "lat": 52.8, "lon": 5.2}],
         lambda s: (s["alarm"]["anchor"] or {}).get("lat") == 52.8
         and json.loads(s["settings"]["values"]["anchor.watch"] or "{}").get("lat") == 52.8),
        ("anchor watch: 9 km from the anchor it sounds 'dragging'",
         [], lambda s: s["alarm"]["anchor"]["alarm"] == "dragging" and s["alarm"]["sounding"], 20),
        ("alarms_silence: the sounding alarm is silenced",
         [{"cmd": "alarms_silence"}],
         lambda s: s["alarm"]["anchor"]["silenced"] and not s["alarm"]["sounding"]),
        ("anchor_move: the anchor moves",
         [{"cmd": "anchor_move", "lat": 52.851, "lon": 5.311}],
         lambda s: (s["alarm"]["anchor"] or {}).get("lat") == 52.851),
        ("anchor_raise: the watch ends and the setting is emptied",
         [{"cmd": "anchor_raise"}],
         lambda s: s["alarm"]["anchor"] is None and s["settings"]["values"]["anchor.watch"] == ""),
        ("anchor_drop without a point: at the boat",
         [{"cmd": "anchor_drop"}],
         lambda s: s["alarm"]["anchor"] is not None
         and abs(s["alarm"]["anchor"]["lat"] - s["vessel"]["position"]["value"]["lat"]) < 0.01
         and abs(s["alarm"]["anchor"]["lon"] - s["vessel"]["position"]["value"]["lon"]) < 0.01),
        ("settings_set: a setting changes",
         [{"cmd": "anchor_raise"}, {"cmd": "settings_set", "key": "units.depth", "value": "feet"}],
         lambda s: s["settings"]["values"]["units.depth"] == "feet"),
        ("settings_reset: back to its default",
         [{"cmd": "settings_reset", "key": "units.depth"}],
         lambda s: s["settings"]["values"]["units.depth"] == "metres"),
        ("diagnostics on: the system-status task fills the system section",
         [{"cmd": "diagnostics", "on": True}],
         lambda s: s["system"] is not None and s["system"]["cpus"] >= 1 and s["system"]["running_s"] >= 0),
        ("save_report: a report file with the text",
         [{"cmd": "save_report", "text": "all well at sea"}],
         lambda s: (s["notice"] or {}).get("text", "").startswith("Report saved: ")
         and any("all well at sea" in read(os.path.join(tmp, "reports", f))
                 for f in os.listdir(os.path.join(tmp, "reports")))),
        ("timer_pause: the countdown stops with time left",
         [{"cmd": "timer_set", "seconds": 120}, {"cmd": "timer_start"}, {"cmd": "timer_pause"}],
         lambda s: not s["timer"]["running"] and s["timer"]["length_s"] == 120 and s["timer"]["left_s"] <= 120),
        ("timer_reset: back to its full length",
         [{"cmd": "timer_reset"}],
         lambda s: not s["timer"]["running"] and s["timer"]["left_s"] == 120),
        ("boat values: the lowest and highest speed recorded",
         [], lambda s: (boat_value(s, "navigation.speedOverGround") or {}).get("high", 0) > 1
         and remember("low", boat_value(s, "navigation.speedOverGround")["low"])),
        ("value_range_reset: the range starts again from the value now",
         [{"cmd": "value_range_reset", "path": "navigation.speedOverGround"}],
         lambda s: boat_value(s, "navigation.speedOverGround")["low"] > memo["low"] + 0.5),
        ("marker_at_boat: a marker at the boat, saved",
         [{"cmd": "marker_at_boat"}],
         lambda s: len(s["markers"]) == 1
         and abs(s["markers"][0]["lat"] - s["vessel"]["position"]["value"]["lat"]) < 0.01
         and os.path.exists(os.path.join(saved, "markers.gpx"))),
        ("route_move and route_delete: points moved and removed",
         [{"cmd": "route_add", "lat": 52.9, "lon": 5.3}, {"cmd": "route_add", "lat": 52.95, "lon": 5.35},
          {"cmd": "route_add", "lat": 53.0, "lon": 5.4}, {"cmd": "route_move", "index": 1, "lat": 52.96, "lon": 5.36},
          {"cmd": "route_delete", "index": 2}],
         lambda s: s["route"]["waypoints"] == [[52.9, 5.3], [52.96, 5.36]]),
        ("route_leave: the plan leaves at the time given",
         [{"cmd": "route_leave", "unix": 1800000000}],
         lambda s: (s["route_plan"] or {}).get("leave_unix") == 1800000000),
        ("route_follow on: the route is followed from the boat",
         [{"cmd": "route_follow", "on": True}],
         lambda s: s["route"]["following"] and s["route"]["next"] == 0 and s["route"]["to_next"] is not None),
        ("route_follow off",
         [{"cmd": "route_follow", "on": False}],
         lambda s: not s["route"]["following"] and s["route"]["next"] is None),
        ("route_suggest_name: a name is suggested",
         [{"cmd": "route_suggest_name", "utc_offset_min": 60}],
         lambda s: (s["route_suggested_name"] or "").startswith("Route ")),
        ("route_save: a route to rename and delete",
         [{"cmd": "route_save", "utc_offset_min": 0, "name": "Trip"}],
         lambda s: len(s["saved_routes"]) == 1 and remember("route", s["saved_routes"][0]["id"])),
        ("route_saved_rename: renamed",
         [lambda: {"cmd": "route_saved_rename", "id": memo["route"], "name": "Harbour run"}],
         lambda s: [r["name"] for r in s["saved_routes"]] == ["Harbour run"]
         and any("Harbour run" in read(os.path.join(saved, "routes", f)) for f in os.listdir(os.path.join(saved, "routes")))),
        ("route_saved_delete: the saved route and its file are gone",
         [lambda: {"cmd": "route_saved_delete", "id": s_last()["saved_routes"][0]["id"]}],
         lambda s: s["saved_routes"] == [] and not [f for f in os.listdir(os.path.join(saved, "routes")) if f.endswith(".gpx")]),
        ("clock_shift: the clock offset is shown and the ghost boat sails ahead",
         [{"cmd": "clock_shift", "seconds": 3600}],
         lambda s: s["clock_offset_s"] == 3600 and s["course_ghost"] is not None),
        ("clock_shift back to now",
         [{"cmd": "clock_shift", "seconds": 0}],
         lambda s: s["clock_offset_s"] == 0 and s["course_ghost"] is None),
        ("a file to import: read into the preview",
         [{"cmd": "import_read", "path": gpx}],
         lambda s: s["import"] is not None and s["import"]["tracks"][0]["name"] == "Morning sail"),
        ("import_close: the import preview is dropped",
         [{"cmd": "import_close"}], lambda s: s["import"] is None),
        ("a track to work on: read",
         [{"cmd": "import_read", "path": gpx}], lambda s: s["import"] is not None),
        ("import_add: the track is added",
         [{"cmd": "import_add", "tracks": [0], "utc_offset_min": 0}],
         lambda s: len(s["tracks"]) == 1 and remember("track", s["tracks"][0]["id"])),
        ("track_show: shown on the chart, kept on disk",
         [lambda: {"cmd": "track_show", "id": memo["track"], "on": True}],
         lambda s: s["tracks"][0]["shown"] and memo["track"] in read(os.path.join(saved, "tracks", "shown.txt"))),
        ("track_rename: renamed",
         [lambda: {"cmd": "track_rename", "id": memo["track"], "name": "Evening sail"}],
         lambda s: [t["name"] for t in s["tracks"]] == ["Evening sail"]
         and any("Evening sail" in read(os.path.join(saved, "tracks", f))
                 for f in os.listdir(os.path.join(saved, "tracks")) if f.endswith(".gpx"))),
        ("track_delete: the track and its file are gone",
         [lambda: {"cmd": "track_delete", "id": s_last()["tracks"][0]["id"]}],
         lambda s: s["tracks"] == [] and not [f for f in os.listdir(os.path.join(saved, "tracks")) if f.endswith(".gpx")]),
        ("tide_at: the tide at Seattle",
         [{"cmd": "tide_at", "lat": 47.6, "lon": -122.34, "station_m": 2000, "from": now - 3600, "to": now + 86400}],
         lambda s: (s["tide"] or {}).get("chosen") == "9447130" and len(s["tide"]["curve"]) > 10),
        ("tide_clear", [{"cmd": "tide_clear"}], lambda s: s["tide"] is None),
        ("tide_chart: the chart view's tide and a tile's",
         [{"cmd": "tide_chart", "lat": 47.6, "lon": -122.34, "detail": True},
          {"cmd": "tide_chart", "view": "tile1", "lat": 47.6, "lon": -122.34}],
         lambda s: s["chart_tide"].get("home", {}).get("station") == "Seattle" and "curve" in s["chart_tide"]["home"]
         and s["chart_tide"].get("tile1", {}).get("station") == "Seattle" and "curve" not in s["chart_tide"]["tile1"]),
        ("tide_chart_clear: only the home view's goes",
         [{"cmd": "tide_chart_clear"}], lambda s: list(s["chart_tide"]) == ["tile1"]),
        ("current_at: Pollock Rip's current",
         [{"cmd": "current_at", "lat": 41.55, "lon": -69.98, "reach_m": 5000, "from": now - 3600, "to": now + 86400}],
         lambda s: (s["current"] or {}).get("id") == "ACT1616" and len(s["current"]["curve"]) > 10),
        ("current_clear", [{"cmd": "current_clear"}], lambda s: s["current"] is None),
        ("current_view: kept for the tile",
         [{"cmd": "current_view", "view": "tile1", "lat": 41.55, "lon": -69.98, "reach_m": 5000,
           "from": now - 3600, "to": now + 86400}],
         lambda s: s["current_views"].get("tile1", {}).get("id") == "ACT1616"),
        ("currents_map: arrows for the home view",
         [{"cmd": "currents_map", "west": -70.5, "south": 41, "east": -69.5, "north": 42}],
         lambda s: s["current_arrows"].get("home", {}).get("count", 0) > 0),
        ("currents_map_clear: the home view's arrows go",
         [{"cmd": "currents_map_clear"}], lambda s: "home" not in s["current_arrows"]),
        ("view_close: every answer kept for the tile goes",
         [{"cmd": "currents_map", "view": "tile1", "west": -70.5, "south": 41, "east": -69.5, "north": 42}],
         lambda s: "tile1" in s["current_arrows"]),
        ("view_close",
         [{"cmd": "view_close", "view": "tile1"}],
         lambda s: s["current_arrows"] == {} and s["current_views"] == {} and s["chart_tide"] == {}),
        ("explain_at: without charts, the answer says so",
         [{"cmd": "explain_at", "lat": 52.85, "lon": 5.31, "zoom": 12, "radius_m": 50}],
         lambda s: (s["explain"] or {}).get("note") == "No charts on this device yet." and s["tap_from_boat"] is not None),
        ("charts_area_around: the chart area is chosen around the point",
         [{"cmd": "charts_area_around", "lat": 52.85, "lon": 5.31, "size_nm": 10}],
         lambda s: s["charts"]["area"] is not None and s["charts"]["area"][0] < 5.31 < s["charts"]["area"][2]
         and s["charts"]["area"][1] < 52.85 < s["charts"]["area"][3]),
        ("places browser opened on this device's home folder",
         [{"cmd": "places_watch", "on": True, "home": tmp, "folder": tmp}],
         lambda s: (s["places"] or {}).get("path") == tmp and not s["places"]["busy"]),
        ("places browser: into a folder",
         [{"cmd": "place_folder", "into": "saved"}],
         lambda s: s["places"]["path"] == saved and not s["places"]["busy"]),
        ("place_open: this device again, from its home folder",
         [{"cmd": "place_open", "id": "device"}],
         lambda s: s["places"]["open"] == "device" and s["places"]["path"] == tmp and "saved" in s["places"]["folders"]),
        ("connection_move: the list's order changes, kept in the settings",
         [{"cmd": "connection_add", "host": "127.0.0.1", "port": free_port(), "name": "A"},
          {"cmd": "connection_add", "host": "127.0.0.1", "port": free_port(), "name": "B"},
          {"cmd": "connection_move", "id": "c2", "by": -1}],
         lambda s: [e["id"] for e in s["connection_list"]][:2] == ["c2", "c1"]
         and [e["id"] for e in json.loads(s["settings"]["values"]["connections.list"])][:2] == ["c2", "c1"]
         if isinstance(s["settings"]["values"]["connections.list"], str)
         else [e["id"] for e in s["connection_list"]][:2] == ["c2", "c1"]),
        ("connection supervisor: a listed gateway that nothing answers is retried",
         [], lambda s: any(c["id"] == "c1" and c["status"] == "retrying" for c in s["connections"])),
    ]

    last = {}

    def s_last():
        return last["s"]

    try:
        for row in rows:
            name, commands, cond = row[0], row[1], row[2]
            seconds = row[3] if len(row) > 3 else 10
            for c in commands:
                sh.send(c() if callable(c) else c)
            end = time.monotonic() + seconds
            ok = False
            while True:
                s = sh.state()
                last["s"] = s
                try:
                    ok = bool(cond(s))
                except (KeyError, TypeError, IndexError, FileNotFoundError, ValueError):
                    ok = False
                if ok or time.monotonic() > end:
                    break
                time.sleep(0.05)
            check(ok, name)
    finally:
        sh.close()
        src.kill()
        src.wait()
    # The core's files: nothing half-written left behind.
    left = [f for f in files_under(tmp) if f.endswith(".part")]
    check(not left, f"no .part files left {left}")
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
