"""The running program's window looked at as a person would: pictures taken with --grab from
a copy of its own (its own settings file and runtime folder), chart points turned into pixels,
and colours counted around them."""
import math
import os
import socket
import subprocess
import threading
import time

from PIL import Image


def checksum(body):
    c = 0
    for ch in body.encode():
        c ^= ch
    return "%02X" % c


def rmc(t, lat, lon, sog, cog):
    """A GPRMC sentence (no line end) for a position north and west at time t."""
    hh, mm, ss = time.gmtime(t)[3:6]
    la = "%02d%07.4f" % (int(lat), (lat - int(lat)) * 60)
    lo = "%03d%07.4f" % (int(-lon), (-lon - int(-lon)) * 60)
    day = time.strftime("%d%m%y", time.gmtime(t))
    body = "GPRMC,%02d%02d%02d.00,A,%s,N,%s,W,%.1f,%.1f,%s,,,A" % (hh, mm, ss, la, lo, sog, cog, day)
    return "$%s*%s" % (body, checksum(body))


class Gateway:
    """An NMEA gateway on 127.0.0.1 sending each connection the boat's fix four times a second:
    `where()` gives its (lat, lon), sent with `sog` knots over ground on course `cog`."""

    def __init__(self, where, sog, cog):
        self.where, self.sog, self.cog = where, sog, cog
        self.srv = socket.socket()
        self.srv.bind(("127.0.0.1", 0))
        self.srv.listen(4)
        self.port = self.srv.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                conn, _ = self.srv.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        try:
            while True:
                lat, lon = self.where()
                conn.sendall((rmc(time.time(), lat, lon, self.sog, self.cog) + "\r\n").encode())
                time.sleep(0.25)
        except OSError:
            conn.close()

    def close(self):
        self.srv.close()


def merc(lat, lon):
    return (lon + 180) / 360, (1 - math.log(math.tan(math.pi / 4 + math.radians(lat) / 2)) / math.pi) / 2


def near(p, colours, tol):
    return any(all(abs(p[i] - c[i]) <= tol for i in range(3)) for c in colours)


def count(img, centre, half, colours, tol):
    """Pixels within `half` of `centre` (a square) near one of `colours`."""
    cx, cy = centre
    w, h = img.size
    return sum(1 for x in range(int(cx) - half, int(cx) + half + 1) for y in range(int(cy) - half, int(cy) + half + 1)
               if 0 <= x < w and 0 <= y < h and near(img.getpixel((x, y)), colours, tol))


def colour(text):
    return tuple(int(text.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4))


class Chart:
    """Where a point of the chart is in a picture of view (lat, lon, zoom): the view's centre is
    the middle of the part right of the side rail, whose dark columns the picture shows."""

    def __init__(self, img, view):
        w, h = img.size
        rail = 0
        while rail < w // 3 and sum(1 for y in range(0, h, 4) if max(img.getpixel((rail, y))) < 70) > h // 8:
            rail += 1
        self.view, self.left, self.width, self.height = view, rail, w - rail, h

    def pixel(self, lat, lon):
        scale = 512 * 2 ** self.view[2]
        x0, y0 = merc(self.view[0], self.view[1])
        x, y = merc(lat, lon)
        return self.left + self.width / 2 + (x - x0) * scale, self.height / 2 + (y - y0) * scale

    def area_is(self, img, lat, lon, colours):
        """Most of the 7 x 7 pixels around a chart point in one of `colours`."""
        return count(img, self.pixel(lat, lon), 3, colours, 10) >= 40


class Window:
    """The program started with `args`; `look` takes pictures until one shows what it should."""

    def __init__(self, program, settings, args, env):
        self.program, self.settings, self.env, self.shots = program, settings, env, 0
        self.folder = os.path.dirname(os.path.abspath(settings))
        self.log = open(os.path.join(self.folder, "window.log"), "w")
        # A sailor who has read the first-run notice and answered the boat Wi-Fi question (their
        # own tests show them); dead local servers, so no run reaches the real chart service.
        env = dict(env)
        env.setdefault("NAVORIN_CHART_SERVER", "https://127.0.0.1:9")
        env.setdefault("NAVORIN_FORECAST_SERVER", "https://127.0.0.1:9")
        self.p = subprocess.Popen([program, "--settings", settings, "--set", "app.notice_accepted=true",
                                   "--set", "connections.boat_wifi_asked=true", *args], env=env, stdout=self.log,
                                  stderr=subprocess.STDOUT)

    def grab(self):
        self.shots += 1
        path = os.path.join(self.folder, "grab-%d.png" % self.shots)
        r = subprocess.run([self.program, "--settings", self.settings, "--grab", path], env=self.env,
                           capture_output=True, text=True, timeout=30)
        return Image.open(path).convert("RGB") if r.returncode == 0 and os.path.exists(path) else None

    def look(self, unseen, save_as, seconds=60):
        """Pictures until `unseen(img)` (what the picture lacks) is empty, within `seconds`; the
        last picture is saved as `save_as`. Returns what the last picture lacked."""
        end, missed, img = time.monotonic() + seconds, ["no picture from the window"], None
        while time.monotonic() < end and self.p.poll() is None:
            img = self.grab()
            if img is not None:
                missed = unseen(img)
                if not missed:
                    break
            time.sleep(0.2)
        if self.p.poll() is not None:
            missed = missed + ["the program ended (%s)" % self.p.returncode]
        if img is not None and save_as:
            img.save(save_as)
        return missed

    def close(self):
        self.p.terminate()
        try:
            self.p.wait(20)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        self.log.close()
