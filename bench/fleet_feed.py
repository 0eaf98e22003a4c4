#!/usr/bin/env python3
"""A moving fleet on 127.0.0.1 for the window's benchmarks: N AIS targets on rings round a
point south of Annapolis, each reporting its position ten times a second (all of a round sent
at once, so that 2,000 ships keep their rate), and with --boat the own boat going round a
circle (RMC and HDT, 10 Hz). Prints the TCP port it listens on; runs until killed.

Run: /usr/bin/python3 bench/fleet_feed.py --ships 200 --boat [--once]
--once: each ship reported once (then still), the boat not at all."""
import argparse
import math
import socket
import threading
import time

CENTRE = (38.922, -76.47)


def checksum(body):
    c = 0
    for ch in body.encode():
        c ^= ch
    return "%02X" % c


ARMOUR = [chr(v + 48 if v < 40 else v + 56) for v in range(64)]


def position_report(mmsi, lat, lon, sog, cog):
    # Message 1, 168 bits, built as one integer: (value, width) fields in order.
    fields = ((1, 6), (0, 2), (mmsi, 30), (0, 4), (-128, 8), (int(sog * 10), 10), (1, 1),
              (int(round(lon * 600000)), 28), (int(round(lat * 600000)), 27), (int(cog * 10), 12),
              (int(cog) % 360, 9), (0, 6), (0, 2), (0, 3), (0, 1), (0, 19))
    v = 0
    for value, width in fields:
        v = (v << width) | (value & ((1 << width) - 1))
    payload = "".join(ARMOUR[(v >> (162 - 6 * i)) & 63] for i in range(28))
    body = "AIVDM,1,1,,A,%s,0" % payload
    return "!%s*%s" % (body, checksum(body))


def ship_round(ships, r):
    # The rings of bench/map_item/chart_view_fps.py: at zoom 13 some tens of ships on screen.
    lines = []
    for i in range(ships):
        a = i * 2 * math.pi / ships + r * 0.002
        radius = 0.017 + 0.073 * (i % 10) / 9
        lat, lon = CENTRE[0] + radius * math.sin(a), CENTRE[1] + 1.3 * radius * math.cos(a)
        lines.append(position_report(366000000 + i, lat, lon, 8.0, (math.degrees(-a)) % 360))
    return lines


def degrees_minutes(value, lat):
    v = abs(value)
    d = int(v)
    m = (v - d) * 60
    text = ("%02d%07.4f" if lat else "%03d%07.4f") % (d, m)
    return text, ("N" if value >= 0 else "S") if lat else ("E" if value >= 0 else "W")


RADIUS_NM = 0.008 * 60


def boat_round(r, now, step, knots):
    # Round a circle of about 1 nm across, north of the ships' rings (8.6 knots at the default
    # lap of 21 minutes); `step` is the angle of one round, 0 for a boat lying still.
    a = r * step
    lat, lon = 38.975 + 0.008 * math.sin(a), -76.47 + 0.0104 * math.cos(a)
    course = (math.degrees(-a)) % 360
    t = time.gmtime(now)
    hhmmss = "%02d%02d%06.3f" % (t.tm_hour, t.tm_min, t.tm_sec + (now % 1))
    la, ns = degrees_minutes(lat, True)
    lo, ew = degrees_minutes(lon, False)
    rmc = "GPRMC,%s,A,%s,%s,%s,%s,%.1f,%.1f,%02d%02d%02d,,,A" % (hhmmss, la, ns, lo, ew, knots, course, t.tm_mday, t.tm_mon,
                                                              t.tm_year % 100)
    hdt = "HEHDT,%.1f,T" % course
    return ["$%s*%s" % (rmc, checksum(rmc)), "$%s*%s" % (hdt, checksum(hdt))]


ROUNDS = 300  # 30 s of rounds, made before the port is printed, then sent again and again


def serve(conn, a, rounds):
    try:
        r = 0
        start = time.monotonic()
        while True:
            lines = list(rounds[r % ROUNDS])
            if a.boat and not a.once:
                lines += boat_round(r, time.time(), a.boat_step, a.boat_knots)
            conn.sendall(("\r\n".join(lines) + "\r\n").encode())
            if a.once:
                # Still: kept open, nothing more sent.
                while conn.recv(1024):
                    pass
                return
            r += 1
            wait = start + r / a.rate - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            elif wait < -1:
                start = time.monotonic() - r / a.rate  # fell behind: go on from now
    except OSError:
        pass
    finally:
        conn.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--ships", type=int, default=200)
    p.add_argument("--boat", action="store_true", help="the own boat too, moving")
    p.add_argument("--rate", type=float, default=10.0, help="rounds a second")
    p.add_argument("--boat-lap", type=float, default=2 * math.pi / 0.0005 / 10 / 60,
                   help="minutes the boat takes round its circle (0: it lies still)")
    p.add_argument("--once", action="store_true")
    p.add_argument("--port", type=int, default=0)
    a = p.parse_args()
    a.boat_step = 2 * math.pi / (a.boat_lap * 60 * a.rate) if a.boat_lap > 0 else 0.0
    a.boat_knots = 2 * math.pi * RADIUS_NM / (a.boat_lap / 60) if a.boat_lap > 0 else 0.0
    rounds = [ship_round(a.ships, r) for r in range(1 if a.once else ROUNDS)]
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", a.port))
    srv.listen(8)
    print(srv.getsockname()[1], flush=True)
    while True:
        conn, _ = srv.accept()
        threading.Thread(target=serve, args=(conn, a, rounds), daemon=True).start()


if __name__ == "__main__":
    main()
