"""The chart manager end to end: a real HTTPS server on 127.0.0.1 (nginx, test CA) serves a
catalogue and ZIP archives of the NOAA cell; `navorin-tools core-shell` opens the charts
folder, loads the catalogue, chooses an area, gets, updates, removes, cancels and resumes,
and meets each failure; the chart set it ends with is drawn by `navorin-tools render`; the
veil is checked with shapely against the world minus the coverage."""
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from https_server import Nginx, TestCA  # noqa: E402
from shell_driver import CoreShell  # noqa: E402

from shapely.geometry import Polygon, box, shape  # noqa: E402

TOOLS = os.environ["NAVORIN_TOOLS"]
DATA = os.environ.get("NAVORIN_SHARED_DATA", "")
CELL = os.path.join(DATA, "enc", "US4MD81M")
SOURCE = os.environ.get("NAVORIN_SOURCE_DIR", os.getcwd())
OUT = os.environ.get("NAVORIN_CHARTS_SHOTS")  # keep the picture here when set
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what, flush=True)
    if not cond:
        failures.append(what)


class Shell(CoreShell):
    def __init__(self, charts, base, ca):
        super().__init__(["--charts", charts], dict(os.environ, NAVORIN_CHART_SERVER=base, NAVORIN_CHART_CA_FILE=ca))

    def charts(self):
        return self.state()["charts"]

    def wait(self, pred, what, timeout=90):
        deadline = time.time() + timeout
        while time.time() < deadline:
            c = self.charts()
            if pred(c):
                return c
            time.sleep(0.05)
        check(False, "timed out waiting for " + what + ": " + json.dumps(self.charts())[:800])
        return self.charts()

    def job(self, cmd, what, timeout=90, **members):
        """Sends a job command and follows it to its end; returns (phases seen, final section)."""
        self.wait(lambda c: c["job"] is None, "no job before " + what)
        self.send(dict(cmd=cmd, **members))
        phases, started = [], time.time()
        last = {}  # the last progress seen, per unit: bytes while downloading, compiler units while building
        while time.time() - started < timeout:
            c = self.charts()
            if c["job"]:
                j = c["job"]
                if not phases or phases[-1] != j["phase"]:
                    phases.append(j["phase"])
                # Progress never runs back and never passes its total.
                unit = "building" if j["phase"] == "building" else "bytes"
                if unit == "bytes" and "building" in last:
                    check(False, f"{what}: downloads after the build began")
                if j["done"] > j["total"] or (j["bytes_total"] and j["bytes_done"] > j["bytes_total"]):
                    check(False, f"{what}: progress past its total: {j}")
                if unit in last and (j["bytes_done"] < last[unit][0] or (unit == "bytes" and j["done"] < last[unit][1])):
                    check(False, f"{what}: progress ran back from {last[unit]} to {j}")
                last[unit] = (j["bytes_done"], j["done"])
            elif phases or time.time() - started > 1.5:
                return phases, c
            time.sleep(0.02)
        check(False, what + " did not end")
        return phases, self.charts()

    def close(self):
        try:
            super().close(30)
        except Exception:
            self.p.kill()


def boat_towards(tmp, lat, lon, knots, course):
    """A stand-in gateway on 127.0.0.1 sending a boat at one place, on one course and speed."""
    def nmea(body):
        x = 0
        for ch in body.encode():
            x ^= ch
        return f"${body}*{x:02X}"
    la, lo = abs(lat), abs(lon)
    pos = f"{int(la):02d}{(la % 1) * 60:07.4f},{'N' if lat >= 0 else 'S'},{int(lo):03d}{(lo % 1) * 60:07.4f},{'E' if lon >= 0 else 'W'}"
    log = os.path.join(tmp, "boat.nmea")
    with open(log, "w") as f:
        for i in range(60):
            t = time.gmtime(time.time() + i)
            f.write(nmea(f"GPRMC,{time.strftime('%H%M%S', t)},A,{pos},{knots:.1f},{course:.1f},"
                         f"{time.strftime('%d%m%y', t)},,,A") + "\n")
    src = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "connections",
                                                         "nmea_source.py"), log, "--port", "0", "--rate", "5"],
                           stdout=subprocess.PIPE, text=True)
    return src, int(src.stdout.readline())


def cell_edition():
    out = subprocess.run([TOOLS, "s57-dump", "--header", os.path.join(CELL, "US4MD81M.000")], check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out.splitlines()[0])["cell"]["edition"]


def coverage_ring():
    """The cell's own data coverage (M_COVR, CATCOV=1) as the catalogue's panel."""
    out = subprocess.run([TOOLS, "s57-dump", os.path.join(CELL, "US4MD81M.000")], check=True,
                         capture_output=True, text=True).stdout
    for line in out.splitlines():
        f = json.loads(line)
        p = f["properties"]
        if p.get("class") == "M_COVR" and p.get("attributes", {}).get("CATCOV") == "1":
            return f["geometry"]["coordinates"][0]
    raise RuntimeError("no coverage in the cell")


def renamed_cell_zip(path, name, updates):
    """The NOAA cell's files under another cell name."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for k in range(0, updates + 1):
            z.write(os.path.join(CELL, f"US4MD81M.00{k}"), f"ENC_ROOT/{name}/{name}.00{k}")
    return os.path.getsize(path)


def cell_zip(path, updates, extra=()):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.write(os.path.join(CELL, "US4MD81M.000"), "ENC_ROOT/US4MD81M/US4MD81M.000")
        for k in range(1, updates + 1):
            z.write(os.path.join(CELL, f"US4MD81M.00{k}"), f"ENC_ROOT/US4MD81M/US4MD81M.00{k}")
        z.writestr("ENC_ROOT/CATALOG.031", b"catalogue of the exchange set")
        for name, data in extra:
            z.writestr(name, data)
    return os.path.getsize(path)


def finish(tmp):
    """The script's exit status; the scratch folder stays to be looked at when a check failed."""
    if not failures:
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


def good_cell(encs, base, ring, title, updates=3):
    """US4MD81M with its updates, zipped under encs, and its catalogue entry as served at base."""
    size = cell_zip(os.path.join(encs, "US4MD81M.zip"), updates)
    return dict(name="US4MD81M", ring=ring, url=base + "/ENCs/US4MD81M.zip", size=size, edtn=cell_edition(),
                updn=updates, title=title.replace("&", "&amp;"))


def catalogue(cells):
    parts = ["<?xml version='1.0' encoding='UTF-8'?>\n<EncProductCatalog>"]
    for c in cells:
        verts = "".join(f"<vertex><lat>{lat}</lat><long>{lon}</long></vertex>" for lon, lat in c["ring"])
        parts.append(f"""<cell><name>{c['name']}</name><lname>{c.get('title', 'Chesapeake Bay &amp; Annapolis')}</lname>
<cscale>40000</cscale><status>{c.get('status', 'Active')}</status><edtn>{c.get('edtn', 1)}</edtn>
<updn>{c.get('updn', 0)}</updn><isdt>20240501</isdt><zipfile_location>{c['url']}</zipfile_location>
<zipfile_size>{c['size']}</zipfile_size><cov><panel><panel_no>1</panel_no><type>CATCOV=1</type>{verts}</panel></cov></cell>""")
    parts.append("</EncProductCatalog>")
    return "\n".join(parts)


def patch_sizes(data, size):
    b = bytearray(data)
    for sig, off in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        at = 0
        while (at := b.find(sig, at)) >= 0:
            b[at + off:at + off + 4] = size.to_bytes(4, "little")
            at += 4
    return bytes(b)


def nothing_half_installed(charts, installed, what):
    cells = os.path.join(charts, "cells")
    names = sorted(os.listdir(cells)) if os.path.isdir(cells) else []
    check(names == sorted(installed), f"{what}: cell folders {names}")
    for n in names:
        base = os.path.join(cells, n, n + ".000")
        check(os.path.isfile(base), f"{what}: {n} has its base file")


def main():
    if not os.path.isfile(os.path.join(CELL, "US4MD81M.000")):
        print("NAVORIN_SHARED_DATA does not hold enc/US4MD81M")
        return 1
    tmp = tempfile.mkdtemp(prefix="charts-e2e-")
    ca = TestCA(os.path.join(tmp, "ca"))
    now_plus = __import__("datetime").datetime.now(__import__("datetime").timezone.utc)
    td = __import__("datetime").timedelta
    servers = {
        "good": ca.leaf("good"),
        "expired": ca.leaf("expired", start=now_plus - td(days=400), end=now_plus - td(days=30)),
        "future": ca.leaf("future", start=now_plus + td(days=300), end=now_plus + td(days=400)),
        "wrongname": ca.leaf("wrongname", san="DNS:charts.example.org"),
        "selfsigned": ca.self_signed("selfsigned"),
    }
    www = os.path.join(tmp, "www")
    encs = os.path.join(www, "ENCs")
    os.makedirs(encs)
    srv = Nginx(os.path.join(tmp, "nginx"), www, servers)
    os.makedirs(srv.dir, exist_ok=True)
    srv._write_conf()
    ring = coverage_ring()
    base = srv.base("good")
    charts = os.path.join(tmp, "charts")
    shell = None

    def serve(cells):
        with open(os.path.join(encs, "ENCProdCat.xml"), "w") as f:
            f.write(catalogue(cells))

    try:
        srv.start()
        size2 = cell_zip(os.path.join(encs, "US4MD81M.zip"), 2)
        good = dict(name="US4MD81M", ring=ring, url=base + "/ENCs/US4MD81M.zip", size=size2, edtn=cell_edition(), updn=2)
        serve([good])

        # Open: no catalogue yet, so it is fetched.
        shell = Shell(charts, base, ca.cert)
        c = shell.wait(lambda c: c["job"] is None and os.path.exists(os.path.join(charts, "noaa-catalogue.xml")),
                       "the first catalogue check")
        check(c["last_error"] is None, f"catalogue fetched without error ({c['last_error']})")
        check(c["indicator_text"] == "No charts installed" and c["action"] == "get", "nothing installed yet")
        xs = [p[0] for p in ring]
        ys = [p[1] for p in ring]
        shell.send(dict(cmd="charts_set_area", west=min(xs), south=min(ys), east=max(xs), north=max(ys)))
        c = shell.wait(lambda c: c["get_count"] == 1, "the area's cells")
        check(c["groups"] == [{"purpose": "Approaches", "entries": [
            {"title": "Chesapeake Bay & Annapolis", "charts": 1, "status": "missing", "get_size": size2}]}],
            "groups of the area: " + json.dumps(c["groups"]))
        cov = json.loads(shell.line(":get coverage"))
        check(len(cov["features"]) == 1 and cov["features"][0]["properties"]["status"] == "missing", "coverage text")

        # Get: downloading, installing, building; ends with a current chart set.
        phases, c = shell.job("charts_get", "get")
        # A fast download may pass between two looks; the installing and building phases show.
        check(phases[:1] in (["downloading"], ["installing"]) and "installing" in phases and "building" in phases,
              f"job phases {phases}")
        check(c["last_error"] is None, f"get succeeded ({c['last_error']})")
        check(c["installed_count"] == 1 and c["chartset"] == "chartset-1", f"installed and built: {c['chartset']}")
        check(c["indicator"] == "green" and c["indicator_text"] == "Up to date, checked today", f"indicator {c['indicator']}: {c['indicator_text']}")
        check(c["home"] is not None and min(ys) <= c["home"][0] <= max(ys), f"home {c['home']}")
        check(c["on_device"] == [{"title": "Chesapeake Bay & Annapolis", "charts": 1, "size": c["installed_size"]}],
              "on the device")
        check(not os.path.exists(os.path.join(charts, "downloads", "US4MD81M.zip")), "archive deleted")
        style = json.load(open(os.path.join(charts, "chartset-1.style.json")))
        check(style["metadata"]["navorin:cells"] == ["US4MD81M/" + str(style["metadata"]["navorin:cells"][0].split("/")[1]) + "/2"],
              "style lists the installed cell " + json.dumps(style["metadata"]["navorin:cells"]))
        check(os.path.exists(os.path.join(charts, "chartset-1.mbtiles")), "tile file")

        # The look-ahead task over the installed chart: a boat in open water 2 km south of a
        # charted shoal (0-1.8 m), heading for it at 6 knots, is warned; ahead_ack acknowledges it.
        ahead_source = boat_towards(tmp, 38.8320435 - 2000 / 111320, -76.3909157, 6.0, 0.0)
        try:
            shell.send(dict(cmd="connect_tcp", host="127.0.0.1", port=ahead_source[1]))
            a = shell.until(lambda s: s["ahead"]["can_ack"] and s["ahead"]["alert"], 30)["ahead"]
            check(a["can_ack"] and a["alert"] and (a["warning"] or "").startswith("Shallow water (under 5 m) ahead")
                  and any(h["kind"] == "shallow" and h["along_m"] > 1500 for h in a["hazards"]),
                  f"look-ahead warns of the shoal ahead: {a['warning']}")
            shell.send(dict(cmd="ahead_ack"))
            a = shell.until(lambda s: not s["ahead"]["alert"], 10)["ahead"]
            check(not a["alert"] and not a["can_ack"] and a["hazards"] and all(h["acked"] for h in a["hazards"]),
                  f"ahead_ack acknowledges the warning {json.dumps(a)[:600]}")
            shell.send(dict(cmd="disconnect"))
            shell.until(lambda s: not any(c["id"] == "manual" for c in s["connections"]), 10)
        finally:
            ahead_source[0].kill()
            ahead_source[0].wait()

        # The veil is the world minus the coverage.
        veil = shape(json.loads(shell.line(":get veil"))["geometry"])
        world = box(-180, -85.05112878, 180, 85.05112878)
        want = world.difference(Polygon(ring))
        # The world's edge at 85.05112878° lies on the 1e-7° grid within 2e-8°: 1.5e-5 deg² in all.
        whole = veil.symmetric_difference(want).area
        near = Polygon(ring).buffer(0.1)
        local = veil.intersection(near).symmetric_difference(want.intersection(near)).area
        check(veil.is_valid and whole < 1e-4 and local < 1e-9,
              f"veil = world - coverage (difference {whole:.3g} deg² in all, {local:.3g} deg² around the chart)")

        # Draw the chart set.
        text = open(os.path.join(charts, "chartset-1.style.json")).read()
        text = text.replace("{TILES_DIR}", charts).replace("{CHARTS_DIR}", charts).replace(
            "{DATA_DIR}", os.path.join(SOURCE, "resources"))
        drawn = os.path.join(tmp, "style.json")
        open(drawn, "w").write(text)
        shot = os.path.join(OUT or tmp, "charts-e2e-chartset.png")
        lat, lon = (min(ys) + max(ys)) / 2, (min(xs) + max(xs)) / 2
        r = subprocess.run([TOOLS, "render", drawn, "--center", f"{38.97},{-76.47}", "--zoom", "12", "--size", "800x600",
                            "--out", shot], capture_output=True, text=True,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        check(r.returncode == 0 and os.path.exists(shot), "render drew the chart set " + r.stderr[-300:])
        if r.returncode == 0:
            from PIL import Image
            img = Image.open(shot).convert("RGB")
            colours = img.getcolors(1 << 20) or []
            check(len(colours) > 20, f"the picture holds a chart ({len(colours)} colours)")

        # Update: the catalogue offers update 3.
        size3 = cell_zip(os.path.join(encs, "US4MD81M.zip"), 3)
        serve([dict(good, size=size3, updn=3)])
        phases, c = shell.job("charts_refresh", "catalogue check")
        check(phases in ([], ["checking"]) and c["last_error"] is None, f"refresh {phases} {c['last_error']}")
        # A quick check can end between two looks, before its result shows: wait for it.
        c = shell.wait(lambda c: c["indicator_text"] != "Up to date, checked today", "the catalogue check's result", timeout=20)
        check(c["indicator_text"] == "1 chart with updates" and c["action"] == "update" and c["updates"] == 1,
              c["indicator_text"])
        phases, c = shell.job("charts_update_all", "update")
        check(c["last_error"] is None and c["chartset"] == "chartset-2", f"updated: {c['last_error']} {c['chartset']}")
        check(c["updates"] == 0 and c["indicator"] == "green", "no updates left")

        # Remove.
        phases, c = shell.job("charts_remove", "remove", name="US4MD81M")
        check(c["installed_count"] == 0 and c["chartset"] is None and c["last_error"] is None, "removed")
        nothing_half_installed(charts, [], "after remove")

        # A gap in the update files (.001 and .003, no .002): installed as far as the updates
        # go, every file kept, and the message names the cell that is not fully updated.
        gap_zip = os.path.join(encs, "gap.zip")
        with zipfile.ZipFile(gap_zip, "w", zipfile.ZIP_DEFLATED) as z:
            for k in (0, 1, 3):
                z.write(os.path.join(CELL, f"US4MD81M.00{k}"), f"ENC_ROOT/US4MD81M/US4MD81M.00{k}")
        serve([dict(good, url=base + "/ENCs/gap.zip", size=os.path.getsize(gap_zip), updn=3)])
        shell.job("charts_refresh", "catalogue with a gap in the updates")
        phases, c = shell.job("charts_get", "get with a gap in the updates")
        check(c["installed_count"] == 1 and c["chartset"] is not None, f"gap: installed ({c['last_error']})")
        check((c["last_error"] or "").startswith("US4MD81M is not fully updated: its update file US4MD81M.002 is missing"),
              f"gap: {c['last_error']}")
        check(os.path.isfile(os.path.join(charts, "cells", "US4MD81M", "US4MD81M.003")), "gap: US4MD81M.003 is kept")
        check(c["updates"] == 1 and c["unreadable_cell"] is None, f"gap: still wants its updates ({c['updates']})")
        phases, c = shell.job("charts_remove", "remove after the gap", name="US4MD81M")
        check(c["installed_count"] == 0 and c["last_error"] is None, "removed after the gap")

        # Failures: each with its message, nothing installed half.
        with open(os.path.join(encs, "US4MD81M.zip"), "rb") as f:
            zip_bytes = f.read()
        crc = bytearray(zip_bytes)
        stored = io.BytesIO()
        with zipfile.ZipFile(stored, "w", zipfile.ZIP_STORED) as z:
            z.write(os.path.join(CELL, "US4MD81M.000"), "US4MD81M.000")
        crc = bytearray(stored.getvalue())
        crc[30 + len("US4MD81M.000") + 5000] ^= 0x5A
        open(os.path.join(encs, "crc.zip"), "wb").write(bytes(crc))
        tiny = io.BytesIO()
        with zipfile.ZipFile(tiny, "w", zipfile.ZIP_STORED) as z:
            z.writestr("US4MD81M.000", b"tiny")
        open(os.path.join(encs, "oversize.zip"), "wb").write(patch_sizes(tiny.getvalue(), 200_000_000))
        esc = io.BytesIO()
        with zipfile.ZipFile(esc, "w") as z:
            z.writestr("../x", b"out")
            z.writestr("../../US4MD81M.TXT", b"out")
        open(os.path.join(encs, "escape.zip"), "wb").write(esc.getvalue())
        sizes = {n: os.path.getsize(os.path.join(encs, n)) for n in ("crc.zip", "oversize.zip", "escape.zip")}
        cases = [
            ("HTTP 404", base + "/ENCs/nothere.zip", 1000, "NOAA's chart server hasn't got the chart"),
            ("HTTP 500", base + "/ENCs/broken500.zip", 1000, "NOAA's chart server wouldn't give the chart"),
            ("bad CRC", base + "/ENCs/crc.zip", sizes["crc.zip"], "CRC"),
            ("oversize entry", base + "/ENCs/oversize.zip", sizes["oversize.zip"], "US4MD81M.000 is too big"),
            ("entry named ../x", base + "/ENCs/escape.zip", sizes["escape.zip"], "US4MD81M.000 not found in the download"),
            ("catalogue states more bytes", base + "/ENCs/US4MD81M.zip", size3 + 10, "which NOAA's catalogue gives as"),
            ("catalogue states fewer bytes", base + "/ENCs/US4MD81M.zip", size3 - 10, "which NOAA's catalogue gives as"),
            ("redirect to plain HTTP", base + "/moved/US4MD81M.zip", size3, "A download failed"),
        ]
        for what, url, size, want in cases:
            serve([dict(good, url=url, size=size)])
            shell.job("charts_refresh", "catalogue for " + what)
            phases, c = shell.job("charts_get", what)
            check(c["last_error"] is not None and want in c["last_error"], f"{what}: {c['last_error']}")
            check(c["installed_count"] == 0 and c["chartset"] is None, f"{what}: nothing installed")
            nothing_half_installed(charts, [], what)
        check(not os.path.exists(os.path.join(tmp, "x")) and not os.path.exists(os.path.join(charts, "x")),
              "no file escaped the staging folder")
        check(not any(f.endswith(".part") for f in os.listdir(os.path.join(charts, "downloads"))),
              "wrong sizes leave no partial file")

        # Cancel mid-download, resume next time with a validated range.
        serve([dict(good, url=base + "/slow/US4MD81M.zip", size=size3)])
        shell.job("charts_refresh", "catalogue for the slow server")
        shell.send(dict(cmd="charts_get"))
        shell.wait(lambda c: c["job"] and c["job"]["bytes_done"] > 100_000, "bytes to arrive")
        shell.send(dict(cmd="charts_cancel"))
        c = shell.wait(lambda c: c["job"] is None, "the cancel")
        check(c["last_error"] == "Stopped. Charts already downloaded are kept.", f"cancel: {c['last_error']}")
        part = os.path.join(charts, "downloads", "US4MD81M.zip.part")
        held = os.path.getsize(part) if os.path.exists(part) else 0
        check(0 < held < size3, f"a partial file is kept ({held} of {size3} bytes)")
        nothing_half_installed(charts, [], "after cancel")

        # The server vanishes mid-transfer.
        shell.send(dict(cmd="charts_get"))
        first = shell.wait(lambda c: c["job"] and c["job"]["bytes_done"] > 0, "the resumed download's first bytes")
        check(first["job"] and first["job"]["bytes_done"] >= held, f"the download resumed at {first['job']['bytes_done'] if first['job'] else None} (held {held})")
        shell.wait(lambda c: c["job"] and c["job"]["bytes_done"] > held + 100_000, "more bytes")
        srv.vanish()
        c = shell.wait(lambda c: c["job"] is None, "the failure when the server vanished")
        check(c["last_error"] is not None and c["last_error"].startswith("A download failed"),
              f"server vanished: {c['last_error']}")
        held2 = os.path.getsize(part) if os.path.exists(part) else 0
        check(held2 > held, f"the partial file grew and stays ({held2} bytes)")
        nothing_half_installed(charts, [], "after the server vanished")
        srv.start()
        phases, c = shell.job("charts_get", "resumed get")
        check(c["last_error"] is None and c["installed_count"] == 1, f"resumed and installed ({c['last_error']})")
        ranges = [l for l in srv.ranges() if "US4MD81M.zip" in l and l.startswith("206")]
        check(len(ranges) >= 1 and all("ifrange=" in l and "ifrange=-" not in l for l in ranges),
              "resumes were range requests with a validator: " + "; ".join(ranges))
        nothing_half_installed(charts, ["US4MD81M"], "after the resume")
        check(c["chartset"] is not None, f"a current chart set: {c['chartset']}")

        # A stop during the second of two downloads keeps the first, and the chart set shows it.
        size_a = renamed_cell_zip(os.path.join(encs, "US4MD8AA.zip"), "US4MD8AA", 3)
        size_z = renamed_cell_zip(os.path.join(encs, "US4MD8ZZ.zip"), "US4MD8ZZ", 3)
        serve([dict(good, size=size3, updn=3), dict(good, name="US4MD8AA", url=base + "/ENCs/US4MD8AA.zip", size=size_a, updn=3),
               dict(good, name="US4MD8ZZ", url=base + "/slow/US4MD8ZZ.zip", size=size_z, updn=3)])
        shell.job("charts_refresh", "catalogue with two more cells")
        shell.send(dict(cmd="charts_get"))
        shell.wait(lambda c: c["job"] and c["job"]["done"] == 1 and c["job"]["bytes_done"] > size_a + 50_000,
                   "the second download to run")
        shell.send(dict(cmd="charts_cancel"))
        c = shell.wait(lambda c: c["job"] is None, "the stopped get")
        check(c["last_error"] == "Stopped. Charts already downloaded are kept.", f"stopped: {c['last_error']}")
        check(c["installed_count"] == 2, f"the first new cell stays installed ({c['installed_count']})")
        cells_listed = json.load(open(os.path.join(charts, c["chartset"] + ".style.json")))["metadata"]["navorin:cells"]
        check(any(e.startswith("US4MD8AA/") for e in cells_listed),
              f"the chart set {c['chartset']} shows the cell installed before the stop: {cells_listed}")
        nothing_half_installed(charts, ["US4MD81M", "US4MD8AA"], "after the stop")

        # The download offer: a harbour cell of the catalogue covers the map view better than
        # the installed ones; dismissing it ends the offer there.
        serve([dict(good, size=size3, updn=3),
               dict(good, name="US4MD8AA", title="Severn River", url=base + "/ENCs/US4MD8AA.zip", size=size_a, updn=3),
               dict(good, name="US4MD8ZZ", url=base + "/slow/US4MD8ZZ.zip", size=size_z, updn=3),
               dict(good, name="US5MD8YY", url=base + "/ENCs/US5MD8YY.zip", size=size_a, updn=3)])
        shell.job("charts_refresh", "catalogue with a harbour cell")
        home = shell.charts()["home"]
        shell.send(dict(cmd="charts_map_view", lat=home[0], lon=home[1], zoom=12))
        c = shell.wait(lambda c: c["offer"] is not None, "the download offer", timeout=10)
        check(c["offer"] is not None and c["offer"]["at"] == "map" and c["offer"]["some_installed"],
              f"charts_map_view over a better cell: offer {c['offer']}")
        shell.send(dict(cmd="charts_offer_dismiss"))
        c = shell.wait(lambda c: c["offer"] is None, "the offer dismissed", timeout=10)
        check(c["offer"] is None, "charts_offer_dismiss ends the offer")
        # Removing by title, then by area.
        titles = [g["title"] for g in c["on_device"]]
        check("Severn River" in titles, f"the second cell listed under its own title {titles}")
        phases, c = shell.job("charts_remove_titled", "remove by title", title="Severn River")
        check(c["installed_count"] == 1 and c["last_error"] is None,
              f"charts_remove_titled removed the titled chart ({c['installed_count']} left, {c['last_error']})")
        nothing_half_installed(charts, ["US4MD81M"], "after removing by title")
        shell.send(dict(cmd="charts_set_area", west=-76.7, south=38.3, east=-75.9, north=39.1))
        shell.wait(lambda c: c["area"] is not None, "the area", timeout=10)
        phases, c = shell.job("charts_remove_area", "remove the area")
        check(c["installed_count"] == 0 and c["last_error"] is None,
              f"charts_remove_area removed the area's charts ({c['installed_count']} left, {c['last_error']})")
        nothing_half_installed(charts, [], "after removing the area")
        shell.close()
        shell = None

        # A cell on the device that can't be read (its first update file is really update 2):
        # listed, and the failed build names it, so the page can offer to remove it.
        folder = os.path.join(tmp, "charts-unreadable")
        os.makedirs(os.path.join(folder, "cells", "US4MD81M"))
        for src, dst in (("000", "000"), ("002", "001")):
            with open(os.path.join(CELL, "US4MD81M." + src), "rb") as f, \
                    open(os.path.join(folder, "cells", "US4MD81M", "US4MD81M." + dst), "wb") as g:
                g.write(f.read())
        s = Shell(folder, base, ca.cert)
        c = s.wait(lambda c: c["job"] is None and c["unreadable_cell"] is not None
                   and os.path.exists(os.path.join(folder, "noaa-catalogue.xml")), "the unreadable cell's build",
                   timeout=60)
        check(c["unreadable_cell"] == "US4MD81M" and c["installed_count"] == 1 and c["chartset"] is None,
              f"unreadable cell listed: {c['unreadable_cell']}")
        # The build's own message, or once the catalogue check has run, the cell's.
        check((c["last_error"] or "").startswith(("couldn't read the chart: US4MD81M.001: update files out of order",
                                                  "The chart Chesapeake Bay & Annapolis (US4MD81M) on this device can't be read")),
              f"unreadable cell: {c['last_error']}")
        s.close()

        # A certificate-authority file that isn't there is the plotter's problem, not the network's.
        folder = os.path.join(tmp, "charts-no-ca")
        s = Shell(folder, base, os.path.join(tmp, "no-such-ca.pem"))
        c = s.wait(lambda c: c["job"] is None and c["last_error"] is not None, "the missing CA file", timeout=60)
        check((c["last_error"] or "").startswith("The plotter couldn't read the certificate authority file "
                                                 + os.path.join(tmp, "no-such-ca.pem")), f"missing CA file: {c['last_error']}")
        s.close()

        # TLS refusals, from the verification result.
        for name, want in (("expired", "date and time look wrong"), ("future", "date and time look wrong"),
                           ("selfsigned", "wasn't trusted"), ("wrongname", "wasn't trusted")):
            folder = os.path.join(tmp, "charts-" + name)
            s = Shell(folder, srv.base(name), ca.cert)
            c = s.wait(lambda c: c["job"] is None and c["last_error"] is not None, name + " refusal", timeout=60)
            check(want in (c["last_error"] or ""), f"{name} certificate: {c['last_error']}")
            check(not os.path.exists(os.path.join(folder, "noaa-catalogue.xml")), f"{name}: no catalogue saved")
            s.close()
    finally:
        if shell:
            shell.close()
        srv.stop()
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
