"""Compares the sun and moon events of `navorin-tools tide-predict sky` with PyEphem.

Run with Debian's python3 and python3-ephem: sky_reference.py <navorin-tools>. Sunrise and
sunset (upper limb at 34' refraction), civil and nautical twilight (centre at -6 and -12
degrees) within 1 minute, moonrise and moonset within 5 minutes, full and new moons within 15
minutes, at places from the equator to both poles, including polar day and night.
"""
import calendar
import json
import math
import subprocess
import sys

import ephem

TOOLS = sys.argv[1]
EPOCH = ephem.Date("1970/1/1")

PLACES = [
    ("Seattle", 47.6, -122.33),
    ("Boston", 42.36, -71.06),
    ("Honolulu", 21.31, -157.86),
    ("Singapore", 1.29, 103.85),
    ("Sydney", -33.87, 151.21),
    ("Cape Horn", -55.98, -67.27),
    ("Reykjavik", 64.15, -21.94),
    ("Tromso", 69.65, 18.96),
    ("Longyearbyen", 78.22, 15.65),
    ("McMurdo", -77.85, 166.67),
    ("Kodiak", 57.79, -152.41),
    ("Date line", -17.7, 179.9),
]
DATES = [(2026, 1, 3), (2026, 3, 20), (2026, 6, 21), (2026, 9, 23), (2026, 12, 21), (2031, 8, 14)]
SPAN = 3 * 86400
TOL = {"sun": 60, "twilight": 60, "moon": 300}
KIND_GROUP = {"sunrise": "sun", "sunset": "sun", "civil_dawn": "twilight", "civil_dusk": "twilight",
              "nautical_dawn": "twilight", "nautical_dusk": "twilight", "moonrise": "moon", "moonset": "moon"}


def unix(d):
    return (float(d) - float(EPOCH)) * 86400.0


def crossings(lat, lon, t0, t1, body, horizon, use_center, up_kind, down_kind):
    obs = ephem.Observer()
    obs.lat, obs.lon = str(lat), str(lon)
    obs.elevation = 0
    obs.pressure = 0
    obs.horizon = horizon
    out = []
    for method, kind in ((obs.next_rising, up_kind), (obs.next_setting, down_kind)):
        t = t0
        while t < t1:
            obs.date = ephem.Date(EPOCH + t / 86400.0)
            try:
                when = unix(method(body, use_center=use_center))
            except (ephem.AlwaysUpError, ephem.NeverUpError):
                t += 6 * 3600
                continue
            if when >= t1:
                break
            out.append((kind, when))
            t = when + 60
    return out


def reference_events(lat, lon, t0, t1):
    sun, moon = ephem.Sun(), ephem.Moon()
    ev = []
    ev += crossings(lat, lon, t0, t1, sun, "-0:34", False, "sunrise", "sunset")
    ev += crossings(lat, lon, t0, t1, sun, "-6", True, "civil_dawn", "civil_dusk")
    ev += crossings(lat, lon, t0, t1, sun, "-12", True, "nautical_dawn", "nautical_dusk")
    ev += crossings(lat, lon, t0, t1, moon, "-0:34", False, "moonrise", "moonset")
    return sorted(ev, key=lambda e: e[1])


def sun_alt(lat, lon, t):
    obs = ephem.Observer()
    obs.lat, obs.lon, obs.pressure = str(lat), str(lon), 0
    obs.date = ephem.Date(EPOCH + t / 86400.0)
    return math.degrees(float(ephem.Sun(obs).alt))


def main():
    failures, compared, worst = [], 0, {"sun": 0.0, "twilight": 0.0, "moon": 0.0, "phase": 0.0}
    polar = {"day": 0, "night": 0}
    for name, lat, lon in PLACES:
        for y, m, d in DATES:
            t0 = calendar.timegm((y, m, d, 0, 0, 0))
            t1 = t0 + SPAN
            out = subprocess.run([TOOLS, "tide-predict", "sky", str(lat), str(lon), str(t0), str(t1)],
                                 check=True, capture_output=True, text=True).stdout
            ours = json.loads(out)
            mine = [(k, t) for k, t in ours["events"]]
            ref = reference_events(lat, lon, t0, t1)
            if not any(k == "sunrise" for k, _ in ref):
                midday = [sun_alt(lat, lon, t0 + h * 3600) for h in range(0, 72, 1)]
                polar["day" if min(midday) > 0 else "night"] += 1
            # Both ways: every reference event is ours too, and none of ours is missing there.
            # Events within two minutes of the window's ends may fall either side of it.
            for a, b, label in ((ref, mine, "missing here"), (mine, ref, "not in PyEphem")):
                for kind, t in a:
                    if t < t0 + 600 or t > t1 - 600:
                        continue
                    group = KIND_GROUP[kind]
                    near = [abs(u - t) for k, u in b if k == kind]
                    err = min(near) if near else float("inf")
                    if err > TOL[group]:
                        failures.append(f"{name} {y}-{m:02}-{d:02}: {kind} at {t:.0f} {label} "
                                        f"(nearest {err / 60:.1f} min)")
                    elif label == "missing here":
                        worst[group] = max(worst[group], err)
                        compared += 1
            for key, target in (("full", ephem.next_full_moon), ("new", ephem.next_new_moon)):
                want, t = [], t0
                while True:
                    n = unix(target(ephem.Date(EPOCH + t / 86400.0)))
                    if n >= t1:
                        break
                    want.append(n)
                    t = n + 86400
                got = ours[key]
                if len(got) != len(want):
                    failures.append(f"{name} {y}-{m:02}-{d:02}: {key} moons {got} against {want}")
                    continue
                for g, w in zip(got, want):
                    worst["phase"] = max(worst["phase"], abs(g - w))
                    if abs(g - w) > 900:
                        failures.append(f"{name} {y}-{m:02}-{d:02}: {key} moon {(g - w) / 60:.1f} min off")
    print(f"{compared} rise, set and twilight events compared; worst: sun {worst['sun']:.1f} s, "
          f"twilight {worst['twilight']:.1f} s, moon {worst['moon']:.1f} s, phases {worst['phase'] / 60:.1f} min; "
          f"{polar['day']} polar-day and {polar['night']} polar-night windows")
    if polar["day"] == 0 or polar["night"] == 0:
        failures.append("the places and dates hold no polar day or no polar night")
    if failures:
        print("\n".join(failures[:40]), file=sys.stderr)
        sys.exit(1)
    print("the sun and moon agree with PyEphem")


main()
