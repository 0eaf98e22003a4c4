#!/usr/bin/python3
# End to end through `navorin-tools core-shell`: route points added, saved, cleared and
# opened again; exported, imported back; markers added, moved (renamed and hidden) and
# removed; a file gpsbabel wrote from an NMEA log imported with its points and box; UTF-16
# and Latin-1 files imported; an export beside a user's ".part" file. The state document's
# sections are checked after each step.
import json, os, subprocess, sys, tempfile

tools = sys.argv[1]
data = os.environ.get("NAVORIN_SHARED_DATA", "tests/data")

def shell(settings, lines):
    text = "\n".join(lines) + "\n"
    out = subprocess.run([tools, "core-shell", "--settings", settings], input=text, capture_output=True,
                         text=True, timeout=120, stdin=None)
    if out.returncode != 0:
        sys.exit("core-shell failed: " + out.stderr)
    return [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]

def check(cond, what):
    if not cond:
        sys.exit("FAILED: " + what)

with tempfile.TemporaryDirectory() as tmp:
    settings = os.path.join(tmp, "settings.db")
    export = os.path.join(tmp, "out")
    os.mkdir(export)
    # Saving and reading run off the core thread; a loaded machine needs the margin.
    wait = ":sleep 1500"
    states = shell(settings, [
        '{"cmd":"route_add","lat":47.6,"lon":-122.4}',
        '{"cmd":"route_add","lat":47.7,"lon":-122.5}',
        '{"cmd":"route_insert","index":1,"lat":47.65,"lon":-122.45}',
        '{"cmd":"route_add","lat":95,"lon":0}',
        wait, ":state",
        '{"cmd":"route_save","utc_offset_min":0,"name":"Harbor run"}',
        # The save ends on a job thread: wait for it (long under an emulator), not a fixed time.
        ":wait route_unsaved == false and saved_routes.0.points == 3 60", ":state",
        '{"cmd":"route_clear"}', wait, ":state",
        '{"cmd":"marker_add","lat":47.61,"lon":-122.41,"icon":"rock"}',
        '{"cmd":"marker_add","lat":47.62,"lon":-122.42,"icon":"fish","name":"Spot"}',
        '{"cmd":"marker_add","lat":47.63,"lon":-122.43,"icon":"dive"}',
        '{"cmd":"marker_rename","index":1,"name":"Moved spot"}',
        '{"cmd":"marker_show","index":0,"shown":false}',
        '{"cmd":"marker_delete","index":2}',
        wait, ":state",
    ])
    check(len(states) == 4, "four state documents")
    route = states[0]["route"]
    check(route["waypoints"] == [[47.6, -122.4], [47.65, -122.45], [47.7, -122.5]], "route points %r" % route["waypoints"])
    check(len(route["legs"]) == 2 and route["plan_s"] is not None, "legs and plan")
    check(states[0]["route_unsaved"] is True, "unsaved before saving")
    saved = states[1]["saved_routes"]
    check(len(saved) == 1 and saved[0]["name"] == "Harbor run" and saved[0]["points"] == 3, "saved routes %r" % saved)
    check(states[1]["route_unsaved"] is False and states[1]["saved_error"] is None, "saved")
    # Latitude first: smallest latitude, smallest longitude, largest latitude, largest longitude.
    check(saved[0]["bounds"] == [47.6, -122.5, 47.7, -122.4], "route bounds %r" % saved[0]["bounds"])
    check(states[2]["route"]["waypoints"] == [], "cleared")
    markers = states[3]["markers"]
    check([m["name"] for m in markers] == ["Rock", "Moved spot"], "markers %r" % markers)
    check(markers[0]["shown"] is False and markers[1]["icon"] == "fish", "marker fields")
    saved_dir = os.path.join(tmp, "saved")
    check(oct(os.stat(saved_dir).st_mode & 0o777) == "0o700", "saved folder private")
    check(oct(os.stat(os.path.join(saved_dir, "markers.gpx")).st_mode & 0o777) == "0o600", "markers file private")

    # A second run loads what the first saved, opens the route, exports and imports.
    gps = os.path.join(tmp, "log.gpx")
    subprocess.run(["gpsbabel", "-i", "nmea", "-f", os.path.join(data, "nmea0183", "haicom-305N.nmea"),
                    "-o", "gpx,gpxver=1.1", "-F", gps], check=True, timeout=60)
    sid = saved[0]["id"]
    # Files from other programs: UTF-16 with its mark, Latin-1 without a declaration.
    utf16 = os.path.join(tmp, "utf16.gpx")
    with open(utf16, "wb") as f:
        f.write(b"\xff\xfe" + '<?xml version="1.0" encoding="UTF-16"?><gpx><wpt lat="54.3" lon="10.1"><name>Kiel F\u00f6rde \u2693</name></wpt></gpx>'.encode("utf-16-le"))
    latin1 = os.path.join(tmp, "latin1.gpx")
    with open(latin1, "wb") as f:
        f.write('<gpx><wpt lat="43.3" lon="-1.9"><name>Caf\u00e9 Espa\u00f1a</name></wpt></gpx>'.encode("latin-1"))
    # The same with its declaration, and a Windows-1252 one: read as they say, as gpsbabel does.
    declared = {}
    for enc, py in (("ISO-8859-1", "latin-1"), ("windows-1252", "cp1252")):
        declared[enc] = os.path.join(tmp, enc + ".gpx")
        with open(declared[enc], "wb") as f:
            f.write(('<?xml version="1.0" encoding="%s"?><gpx><wpt lat="62.5" lon="6.1"><name>caf\u00e9 \u00c5lesund%s</name></wpt></gpx>'
                     % (enc, " \u2019" if py == "cp1252" else "")).encode(py))
    # A user's own file that happens to have the name of our old temporary file.
    with open(os.path.join(export, "trip.gpx.part"), "w") as f:
        f.write("my notes")
    states = shell(settings, [
        wait, ":state",
        json.dumps({"cmd": "route_open", "id": sid}), wait, ":state",
        json.dumps({"cmd": "export", "path": os.path.join(export, "trip"), "routes": [sid], "markers": [0, 1]}),
        wait, ":state",
        json.dumps({"cmd": "import_read", "path": gps}), wait, ":state",
        '{"cmd":"import_add","tracks":[0],"utc_offset_min":0}', wait, ":state",
        json.dumps({"cmd": "import_read", "path": os.path.join(export, "trip.gpx")}), wait, ":state",
        json.dumps({"cmd": "export", "path": os.path.join(export, "trip.gpx"), "markers": [0]}), wait, ":state",
        json.dumps({"cmd": "import_read", "path": utf16}), wait, ":state",
        json.dumps({"cmd": "import_read", "path": latin1}), wait, ":state",
        json.dumps({"cmd": "import_read", "path": declared["ISO-8859-1"]}), wait, ":state",
        json.dumps({"cmd": "import_read", "path": declared["windows-1252"]}), wait, ":state",
    ])
    check(len(states) == 11, "eleven state documents")
    check(len(states[0]["markers"]) == 2 and states[0]["markers"][0]["shown"] is False, "markers loaded again")
    check(len(states[0]["saved_routes"]) == 1, "saved routes loaded again")
    check(len(states[1]["route"]["waypoints"]) == 3 and states[1]["route_unsaved"] is False, "route opened")
    check(states[2]["notice"]["text"] == "Exported 1 route and 2 waypoints to trip.gpx", "export notice %r" % states[2]["notice"])
    imp = states[3]["import"]
    check(imp["error"] is None and len(imp["tracks"]) == 1, "gpsbabel file previewed %r" % imp)
    expected = subprocess.run(["gpsbabel", "-i", "gpx", "-f", gps, "-x", "transform,wpt=trk,del", "-o", "unicsv", "-F", "-"],
                              capture_output=True, text=True, check=True).stdout.splitlines()
    check(imp["tracks"][0]["points"] == len(expected) - 1, "track points %d vs gpsbabel %d" % (imp["tracks"][0]["points"], len(expected) - 1))
    check(states[4]["import"] is None and states[4]["notice"]["text"] == "Added 1 track", "track added")
    check(len([f for f in os.listdir(os.path.join(saved_dir, "tracks")) if f.endswith(".gpx")]) == 1, "track file written")
    check(len(states[4]["tracks"]) == 1 and states[4]["tracks"][0]["points"] == imp["tracks"][0]["points"], "saved tracks listed")
    back = states[5]["import"]
    check(len(back["routes"]) == 1 and back["routes"][0]["points"] == 3, "exported route reads back")
    check([m["here"] for m in back["markers"]] == [True, True], "exported markers known")
    check(states[6]["saved_error"] == "Couldn't export: a file named trip.gpx is already there", "no replacing")
    with open(os.path.join(export, "trip.gpx.part")) as f:
        check(f.read() == "my notes", "the user's .part file kept")
    check(sorted(os.listdir(export)) == ["trip.gpx", "trip.gpx.part"], "nothing else left in the folder: %r" % os.listdir(export))
    # The imported track's box against the points gpsbabel lists (6 decimals).
    lats = [float(l.split(",")[1]) for l in expected[1:]]
    lons = [float(l.split(",")[2]) for l in expected[1:]]
    box = states[4]["tracks"][0]["bounds"]
    check(all(abs(a - b) < 1e-6 for a, b in zip(box, [min(lats), min(lons), max(lats), max(lons)])), "track bounds %r" % box)
    imp16, imp1 = states[7]["import"], states[8]["import"]
    check(imp16["error"] is None and [m["name"] for m in imp16["markers"]] == ["Kiel F\u00f6rde \u2693"], "UTF-16 file %r" % imp16)
    check(imp1["error"] is None and [m["name"] for m in imp1["markers"]] == ["Caf\ufffd Espa\ufffda"], "Latin-1 file %r" % imp1)
    for enc, st in (("ISO-8859-1", states[9]), ("windows-1252", states[10])):
        babel = subprocess.run(["gpsbabel", "-i", "gpx", "-f", declared[enc], "-o", "unicsv", "-F", "-"],
                               capture_output=True, check=True).stdout.decode("utf-8").splitlines()
        name = babel[1].split(",", 3)[3].strip('"')
        got = [m["name"] for m in st["import"]["markers"]]
        check(st["import"]["error"] is None and got == [name] and name.startswith("caf\u00e9 \u00c5lesund"),
              "%s file read as declared: %r, gpsbabel %r" % (enc, got, name))

    # ":wait" holds the lines after it until the state shows what it names (a save that ends on a
    # job thread), and says so when it gives up; a malformed one says how it is written.
    lines = [
        '{"cmd":"route_add","lat":47.8,"lon":-122.6}',
        '{"cmd":"route_save","utc_offset_min":0,"name":"Waited"}',
        ':wait saved_routes.0.name == "Waited" or saved_routes.1.name == "Waited" 60',
        ":state",
        ":wait route_unsaved == false and route.waypoints == [] 0.3",
        ":wait route.waypoints",
        ":state",
    ]
    out = subprocess.run([tools, "core-shell", "--settings", settings], input="\n".join(lines) + "\n",
                         capture_output=True, text=True, timeout=120)
    check(out.returncode == 0, "core-shell with :wait: " + out.stderr)
    said = out.stdout.splitlines()
    check(len(said) == 4, "two states and two answers: %r" % [l[:80] for l in said])
    waited = json.loads(said[0])
    check(sorted(r["name"] for r in waited["saved_routes"]) == ["Harbor run", "Waited"]
          and waited["route_unsaved"] is False, "the state after the wait shows the saved route: %r" % waited["saved_routes"])
    check(said[1] == "gave up waiting after 0.3 s for route_unsaved == false and route.waypoints == []",
          "giving up is told: %r" % said[1])
    check(said[2] == "usage: :wait PATH ==|!= JSON [and|or PATH ==|!= JSON ...] [SECONDS]", "usage told: %r" % said[2])
    check(len(json.loads(said[3])["route"]["waypoints"]) == 4, "the route is as it was after giving up")
print("core-shell routes end to end: ok")
