#!/usr/bin/env python3
# The built-in time-zone table (navorin-tools time-zone) at every principal location of the
# system's tzdata (zone1970.tab): the zone the table names there must keep the same UTC offset
# as the location's own zone at the 1st and the 15th of every month of 2026 and 2027 (noon UTC),
# by the system's tzdata through Python's zoneinfo. Without tzdata the check is skipped (77).
import datetime
import os
import subprocess
import sys
import zoneinfo

TAB = os.environ.get("NAVORIN_ZONE1970", "/usr/share/zoneinfo/zone1970.tab")


def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(77)


def coordinate(text, degree_digits):
    sign = -1 if text[0] == "-" else 1
    digits = text[1:]
    d = int(digits[:degree_digits])
    m = int(digits[degree_digits:degree_digits + 2])
    s = int(digits[degree_digits + 2:degree_digits + 4] or 0)
    return sign * (d + m / 60 + s / 3600)


def location(iso6709):
    # +DDMM+DDDMM or +DDMMSS+DDDMMSS
    split = next(i for i in range(1, len(iso6709)) if iso6709[i] in "+-")
    return coordinate(iso6709[:split], 2), coordinate(iso6709[split:], 3)


def main():
    tools = os.environ.get("NAVORIN_TOOLS")
    if not tools:
        print("NAVORIN_TOOLS is not set")
        return 1
    if not os.path.exists(TAB):
        skip(f"{TAB} is missing (package tzdata)")
    system_tzdata = [p for p in zoneinfo.TZPATH if os.path.isdir(p)]
    if not system_tzdata:
        skip("zoneinfo finds no system tzdata folder")

    places = []
    with open(TAB, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            lat, lon = location(fields[1])
            places.append((fields[2], fields[1], lat, lon))
    if len(places) < 300:
        print(f"{TAB} lists only {len(places)} locations")
        return 1

    out = subprocess.run([tools, "time-zone"], input="".join(f"{la:.6f} {lo:.6f}\n" for _, _, la, lo in places),
                         capture_output=True, text=True, check=True).stdout.split("\n")
    ours = [z.strip() for z in out[:len(places)]]

    instants = [datetime.datetime(y, m, d, 12, tzinfo=datetime.timezone.utc)
                for y in (2026, 2027) for m in range(1, 13) for d in (1, 15)]
    cache = {}

    def offsets(zone):
        if zone not in cache:
            tz = zoneinfo.ZoneInfo(zone)
            cache[zone] = [t.astimezone(tz).utcoffset() for t in instants]
        return cache[zone]

    bad = 0
    for (zone, where, _, _), mine in zip(places, ours):
        try:
            got = offsets(mine)
        except (zoneinfo.ZoneInfoNotFoundError, ValueError):
            print(f"{zone} ({where}): the table names {mine!r}, which tzdata doesn't know")
            bad += 1
            continue
        want = offsets(zone)
        wrong = [i for i in range(len(instants)) if got[i] != want[i]]
        if wrong:
            bad += 1
            i = wrong[0]
            print(f"{zone} ({where}): the table names {mine}, whose offset differs at {len(wrong)} of "
                  f"{len(instants)} instants, e.g. {instants[i]:%Y-%m-%d}: {got[i]} instead of {want[i]}")
    print(f"{len(places)} principal locations of {TAB} (tzdata in {', '.join(system_tzdata)}), "
          f"{len(instants)} instants each: {bad} disagree")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
