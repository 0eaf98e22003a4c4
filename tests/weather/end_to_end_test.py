"""Forecast downloads end to end: nginx on 127.0.0.1 (HTTPS, a test CA made with openssl)
answers the filter service's request paths with GRIB2 files that the test makes with ecCodes'
tools; `navorin-tools core-shell` downloads through the real core, keeps the piece in the
weather folder, and answers wind at a point and a wind map. Failures (HTTP 429, 500, a
truncated file, an oversize answer) each show their message. Nothing leaves loopback."""
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "charts"))
from https_server import TestCA, free_port, wait_for_nginx  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from shell_driver import CoreShell  # noqa: E402
import process_group  # noqa: E402
from grib_make import regular_geometry, wind_field  # noqa: E402

TOOLS = os.environ["NAVORIN_TOOLS"]
KNOT = 0.5144444444444445
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


def grib(path, run, hours, lat0, lon0, d, ni, nj, u, v):
    """A 10 m wind file: u and v constant, reference time `run`, forecast `hours` ahead."""
    t = time.gmtime(run)
    geometry = regular_geometry(lat0, lon0, d, ni, nj)
    out = []
    for comp, number, value in (("u", 2, u), ("v", 3, v)):
        made = wind_field(path + comp + ".grib2", number, geometry, [value] * (ni * nj), hours,
                          date=f"{t.tm_year:04d}{t.tm_mon:02d}{t.tm_mday:02d}", time=f"{t.tm_hour:02d}00", text=str)
        with open(made, "rb") as f:
            out.append(f.read())
    with open(path, "wb") as f:
        f.write(b"".join(out))


class Server:
    def __init__(self, folder, www, crt, key):
        self.dir, self.port = folder, free_port()
        os.makedirs(folder, exist_ok=True)
        user = "user root;\n" if os.geteuid() == 0 else ""
        loc = {
            "good": """location /cgi-bin/ { try_files $served =404; }""",
            "limited": """location /cgi-bin/ { return 429; }""",
            "broken": """location /cgi-bin/ { return 500 "the filter broke"; }""",
            "truncated": """location /cgi-bin/ { try_files /truncated.grib2 =404; }""",
            "oversize": """location /cgi-bin/ { try_files /oversize.grib2 =404; }""",
            "slow": """location /cgi-bin/ { limit_rate 100; try_files $served =404; }""",
            "refused": """location /cgi-bin/ { return 404; }""",
        }
        self.ports = {name: free_port() for name in loc}
        blocks = "".join(f"""
  server {{
    listen 127.0.0.1:{self.ports[name]} ssl;
    ssl_certificate {crt};
    ssl_certificate_key {key};
    root {www};
    {body}
  }}""" for name, body in loc.items())
        with open(os.path.join(folder, "nginx.conf"), "w") as f:
            f.write(user + f"""worker_processes 1;
pid {folder}/nginx.pid;
error_log {folder}/error.log;
events {{ worker_connections 64; }}
http {{
  default_type application/octet-stream;
  log_format asked '$server_port $request_uri';
  access_log {folder}/asked.log asked;
  client_body_temp_path {folder}/body;
  proxy_temp_path {folder}/proxy;
  fastcgi_temp_path {folder}/fastcgi;
  uwsgi_temp_path {folder}/uwsgi;
  scgi_temp_path {folder}/scgi;
  map $arg_file $served {{ ~^gfs\\.t..z\\.pgrb2\\.1p00 /whole.grib2; ~^gfs /quarter.grib2; default /none; }}
  {blocks}
}}
""")
        self.proc = process_group.start([shutil.which("nginx") or "/usr/sbin/nginx", "-p", folder, "-c",
                                         os.path.join(folder, "nginx.conf"), "-g", "daemon off;"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_nginx(self.proc, self.ports.values(), folder)

    def asked(self, name):
        p = os.path.join(self.dir, "asked.log")
        if not os.path.exists(p):
            return []
        port = str(self.ports[name])
        return [ln.split(" ", 1)[1] for ln in open(p).read().splitlines() if ln.startswith(port + " ")]

    def stop(self):
        process_group.stop(self.proc)


class Shell(CoreShell):
    def __init__(self, settings, base, ca):
        super().__init__(["--settings", settings],
                         dict(os.environ, NAVORIN_FORECAST_SERVER=base, NAVORIN_FORECAST_CA_FILE=ca))

    def wait(self, pred, what, timeout=120):
        deadline = time.time() + timeout
        while time.time() < deadline:
            s = self.state()
            if pred(s):
                return s
            time.sleep(0.1)
        check(False, "timed out waiting for " + what + ": " + json.dumps(self.state()["weather"])[:600])
        return self.state()

    def download(self, box):
        before = self.wait(lambda s: s["weather"]["downloading"] is None, "no download before")["weather"]
        pieces = (before["forecast"] or {}).get("pieces", 0)
        self.send(dict(cmd="weather_download", **box))
        # the job shows itself, or it is already over (a quick failure, or a new piece)
        self.wait(lambda s: s["weather"]["downloading"] is not None or s["weather"]["error"] is not None
                  or (s["weather"]["forecast"] or {}).get("pieces", 0) != pieces, "the download to start", 10)
        return self.wait(lambda s: s["weather"]["downloading"] is None, "the download to end")["weather"]



with tempfile.TemporaryDirectory() as tmp:
    now = time.time()
    run = int(now // 21600) * 21600
    # The one hour of the files lies half an hour to an hour and a half ahead: a piece whose last
    # hour has passed is dropped as out of date (a slow run's download ended with none), and a
    # lone hour answers for ninety minutes either side of it.
    hours = math.ceil((now - run + 1800) / 3600)
    www = os.path.join(tmp, "www")
    os.makedirs(www)
    # GFS 0.25 degrees over (-2, 48, 2, 53): wind from the west at 10 m/s; GFS 1 degree across 180
    grib(os.path.join(www, "quarter.grib2"), run, hours, 53.0, -2.0, 0.25, 17, 21, 10.0, 0.0)
    grib(os.path.join(www, "whole.grib2"), run, hours, 20.0, 160.0, 1.0, 41, 41, 0.0, -5.0)
    whole = open(os.path.join(www, "quarter.grib2"), "rb").read()
    with open(os.path.join(www, "truncated.grib2"), "wb") as f:
        f.write(whole[: len(whole) // 3])
    with open(os.path.join(www, "oversize.grib2"), "wb") as f:
        f.write(b"GRIB" + b"\0" * (9 << 20))
    ca = TestCA(os.path.join(tmp, "ca"))
    crt, key = ca.leaf("server")
    server = Server(os.path.join(tmp, "nginx"), www, crt, key)
    try:
        settings = os.path.join(tmp, "boat", "settings.db")
        os.makedirs(os.path.dirname(settings))
        base = lambda name: f"https://127.0.0.1:{server.ports[name]}"  # noqa: E731
        sh = Shell(settings, base("good"), ca.cert)
        w = sh.download(dict(west=-0.3, south=50.1, east=0.3, north=50.5))
        check(w["error"] is None and w["forecast"] is not None, f"GFS 0.25 download kept a piece: {w}")
        asked = server.asked("good")
        t = time.gmtime(run)
        date, hh = f"{t.tm_year:04d}{t.tm_mon:02d}{t.tm_mday:02d}", f"{t.tm_hour:02d}"
        fields = "&var_UGRD=on&var_VGRD=on&lev_10_m_above_ground=on&var_GUST=on&lev_surface=on&subregion="
        check(asked and asked[0] == f"/cgi-bin/filter_gfs_0p25.pl?dir=%2Fgfs.{date}%2F{hh}%2Fatmos&file=gfs.t{hh}z"
              f".pgrb2.0p25.f120{fields}&toplat=49&leftlon=-2&rightlon=-1&bottomlat=48", f"probe request {asked[:1]}")
        first = int(max((time.time() - run) / 3600 - 3, 0) // 3) * 3
        check(len(asked) > 1 and asked[1] == f"/cgi-bin/filter_gfs_0p25.pl?dir=%2Fgfs.{date}%2F{hh}%2Fatmos&file="
              f"gfs.t{hh}z.pgrb2.0p25.f{first:03d}{fields}&toplat=53&leftlon=-2&rightlon=2&bottomlat=48",
              f"first hour request {asked[1:2]}")
        check(len(asked) == 1 + len(range(first, 121, 3)), f"{len(asked)} requests: the probe and every hour left")
        pieces = json.load(open(os.path.join(tmp, "boat", "weather", "pieces.json")))
        check(len(pieces) == 1 and pieces[0]["file"] == f"gfs-{run}--2_48_2_53.grb2" and pieces[0]["run_unix"] == run,
              f"pieces.json {pieces}")
        check(not [n for n in os.listdir(os.path.join(tmp, "boat", "weather")) if n.endswith(".part")],
              "no partial file is left")
        check(w["forecast"]["source"] == "GFS" and w["forecast"]["pieces"] == 1, f"summary {w['forecast']}")
        sh.send(dict(cmd="wind_at", lat=50.3, lon=0.1))
        s = sh.wait(lambda s: s["wind"] is not None, "wind at a point", 5)
        wind = s["wind"]
        check(wind["kn"] == round(10 / KNOT, 1) and wind["from_deg"] == 270 and wind["model"] == "GFS"
              and wind["resolution"] == "25 km" and wind["made_unix"] == run, f"wind at a point {wind}")
        sh.send(dict(cmd="weather_map", view="home", west=-1, south=49, east=1, north=51, zoom=7))
        s = sh.wait(lambda s: "home" in s["weather_barbs"], "the wind map", 10)
        barbs = json.loads(sh.line(":get weather_barbs home"))
        check(s["weather_barbs"]["home"]["count"] == len(barbs["features"]) > 0, "barbs counted")
        check(all(f["properties"]["from"] == 270 and f["properties"]["b"] == 20 for f in barbs["features"]),
              "every barb shows 19.4 kn from the west")
        check(s["weather"]["shown_made_unix"] == run and s["weather"]["shown_models"] == ["GFS"], "shown forecast")
        # wind along a planned route at the times the boat will be there
        sh.send(dict(cmd="route_add", lat=50.2, lon=-0.5))
        sh.send(dict(cmd="route_add", lat=50.4, lon=0.5))
        sh.send(dict(cmd="wind_along", lat=50.2, lon=-0.5))
        s = sh.wait(lambda s: s["wind_along"] is not None, "wind along the route", 10)
        along = json.loads(sh.line(":get wind_along"))
        check(s["wind_along"]["count"] == len(along) > 0, f"{len(along)} route samples")
        check(all(a["kn"] == 19.4 and a["from"] == 270 for a in along), "every route sample is 19.4 kn from 270")
        check(all(a["t"] % 300 == 0 for a in along) and along == sorted(along, key=lambda a: a["t"]),
              "route samples every 5 minutes in order")
        check(any(a["heading"] is not None for a in along), f"route samples carry the leg's heading {along[:2]}")
        # across 180 degrees: a wide view asks GFS 1 degree with the eastern edge raised by 360
        w = sh.download(dict(west=170, south=-10, east=-170, north=10))
        across = [a for a in server.asked("good") if "1p00" in a]
        check(across and across[0].endswith("&toplat=-19&leftlon=160&rightlon=161&bottomlat=-20"),
              f"probe across 180 {across[:1]}")
        check(len(across) > 1 and across[1].endswith("&toplat=20&leftlon=160&rightlon=200&bottomlat=-20"),
              f"request across 180 {across[1:2]}")
        check(w["error"] is None and w["forecast"]["pieces"] == 2, f"second piece kept {w}")
        sh.send(dict(cmd="wind_at", lat=0.5, lon=179.5))
        s = sh.wait(lambda s: s["wind"] is not None and s["wind"]["lon"] == 179.5, "wind across 180", 5)
        check(s["wind"]["from_deg"] == 0 and s["wind"]["resolution"] == "100 km", f"wind across 180 {s['wind']}")
        sh.send(dict(cmd="wind_clear"))
        s = sh.wait(lambda s: s["wind"] is None, "wind_clear", 5)
        check(s["wind"] is None, "wind_clear drops the wind answer")
        sh.send(dict(cmd="weather_map_clear"))
        s = sh.wait(lambda s: "home" not in s["weather_barbs"], "weather_map_clear", 5)
        check("home" not in s["weather_barbs"], "weather_map_clear drops the view's barbs")
        # a chart view that moves starts the automatic update for its new area (after 3 s)
        sh.send(dict(cmd="weather_map", view="home", west=10, south=50, east=11, north=51, zoom=7))
        deadline = time.time() + 60
        while time.time() < deadline and not [a for a in server.asked("good") if "leftlon=8&rightlon=13" in a]:
            time.sleep(0.2)
        auto = [a for a in server.asked("good") if "leftlon=8&rightlon=13" in a]
        check(bool(auto) and "0p25" in auto[0], f"automatic update asked for the view's area {auto[:1]}")
        s = sh.wait(lambda s: s["weather"]["downloading"] is None, "the automatic download to end")
        check(s["weather"]["error"] is None, "an automatic download sets no error")
        sh.close()

        # failures, each on a fresh core so that nothing kept hides them
        cases = [("limited", "NOAA asked the app to slow down. It will try again in an hour.", None),
                 ("broken", "The forecast isn't ready yet. Try again later.", "HTTP 500: the filter broke"),
                 ("truncated", "This GRIB file is damaged (a message is longer than the file).", "downloaded"),
                 ("oversize", "Couldn't download the forecast. Check the internet connection and try again.",
                  "the answer is larger than 8 MiB")]
        for name, message, detail in cases:
            other = os.path.join(tmp, name, "settings.db")
            os.makedirs(os.path.dirname(other))
            sh = Shell(other, base(name), ca.cert)
            w = sh.download(dict(west=-0.3, south=50.1, east=0.3, north=50.5))
            if name == "truncated":  # the walk names where the cut shows
                ok = (w["error"] or "").startswith("This GRIB file is damaged (") and w["detail"] == detail
            else:
                ok = w["error"] == message and w["detail"] == detail
            check(ok and w["forecast"] is None,
                  f"{name}: {w['error']} / {w['detail']}")
            if name == "limited":
                check(w["busy"] is True, "a rate limit shows busy")
            left = os.listdir(os.path.join(tmp, name, "weather"))
            check(not [n for n in left if n.endswith(".grb2") or n.endswith(".part")], f"{name}: nothing kept {left}")
            sh.close()

        # An automatic download the service refuses: the wind key's words say why, beside
        # "No forecast here yet.", though no error shows (only the user's own downloads set one).
        other = os.path.join(tmp, "refused", "settings.db")
        os.makedirs(os.path.dirname(other))
        sh = Shell(other, base("refused"), ca.cert)
        sh.send(dict(cmd="weather_map", view="home", west=-0.3, south=50.1, east=0.3, north=50.5, zoom=9))
        s = sh.wait(lambda s: s["weather"]["failure"] is not None, "the refused automatic download", 60)
        w = s["weather"]
        check(w["error"] is None and w["forecast"] is None and "HTTP 404 (not found)" in (w["failure"] or ""),
              f"refused automatic download: {w['failure']} / {w['error']}")
        check(len([a for a in server.asked("refused") if "0p25" in a]) == 4, "refused: the four runs were asked for")
        sh.close()

        # weather_cancel stops a download that crawls, and nothing of it is kept.
        other = os.path.join(tmp, "slow", "settings.db")
        os.makedirs(os.path.dirname(other))
        sh = Shell(other, base("slow"), ca.cert)
        sh.send(dict(cmd="weather_download", west=-0.3, south=50.1, east=0.3, north=50.5))
        sh.wait(lambda s: s["weather"]["downloading"] is not None, "the slow download to start", 30)
        sh.send(dict(cmd="weather_cancel"))
        s = sh.wait(lambda s: s["weather"]["downloading"] is None, "the cancel", 30)
        w = s["weather"]
        check(w["downloading"] is None and w["error"] is None and w["forecast"] is None,
              f"weather_cancel: stopped without an error or a forecast ({w['error']})")
        left = os.listdir(os.path.join(tmp, "slow", "weather"))
        check(not [n for n in left if n.endswith(".grb2") or n.endswith(".part")], f"cancelled: nothing kept {left}")
        sh.close()
    finally:
        server.stop()

if failures:
    print(f"{len(failures)} checks failed")
    sys.exit(1)
print("all checks passed")
