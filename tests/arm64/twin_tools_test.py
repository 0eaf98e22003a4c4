#!/usr/bin/env python3
"""The arm64 navorin-tools against its x86-64 twin (the same checkout's own build) on the same
inputs: the chart set compiled from US4MD81M (every table row, every tile byte for byte), the
decode of the NMEA 0183, AIS and NMEA 2000 logs of tests/data, a year of tide heights at three
stations and wind sampled from GRIB2 files. The texts must be equal; a line that differs is
shown with how far its numbers are apart and whether that is within the tolerance of that
subsystem's reference test.
usage: twin_tools_test.py ARM64_TOOLS X86_TOOLS (run from the source root)"""
import json
import math
import os
import random
import sqlite3
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "weather"))
from grib_make import run as grib_run, wind_field  # noqa: E402

ARM, X86 = sys.argv[1], sys.argv[2]
DATA = os.environ.get("NAVORIN_SHARED_DATA", "tests/data")
failures = []


def check(cond, what):
    if not cond:
        print("FAIL " + what, flush=True)
        failures.append(what)


def both(args, stdin=None, timeout=900):
    out = []
    for tools in (ARM, X86):
        r = subprocess.run([tools, *args], input=stdin, capture_output=True, timeout=timeout)
        check(r.returncode == 0, f"{os.path.basename(os.path.dirname(tools))} {' '.join(args)}: status "
              f"{r.returncode}: {r.stderr.decode(errors='replace')[-400:]}")
        out.append(r.stdout)
    return out


def numbers(value, path=""):
    """The leaves of a JSON value with their paths."""
    if isinstance(value, dict):
        for k, v in value.items():
            yield from numbers(v, f"{path}.{k}")
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from numbers(v, f"{path}[{i}]")
    else:
        yield path, value


def compare_lines(what, arm, x86, tolerance):
    """Line by line; a line that differs as text must be JSON (or plain numbers) whose numbers
    differ by no more than `tolerance(path, x86 value)`. Returns (lines, lines differing, worst)."""
    a, b = arm.decode().splitlines(), x86.decode().splitlines()
    check(len(a) == len(b), f"{what}: {len(a)} lines on arm64, {len(b)} on x86-64")
    differ, worst, shown, values = 0, 0.0, 0, 0
    for n, (la, lb) in enumerate(zip(a, b)):
        values += len(lb.split(","))
        if la == lb:
            continue
        differ += 1
        try:
            ja, jb = json.loads(la), json.loads(lb)
        except ValueError:
            ja, jb = [float(x) for x in la.split()], [float(x) for x in lb.split()]
        pa, pb = list(numbers(ja)), list(numbers(jb))
        ok = len(pa) == len(pb)
        for (ka, va), (kb, vb) in zip(pa, pb):
            if ka != kb or type(va) is not type(vb):
                ok = False
            elif isinstance(va, float) and va != vb:
                d = abs(va - vb)
                worst = max(worst, d)
                ok = ok and d <= tolerance(ka, vb)
            elif va != vb:
                ok = False
        if not ok or shown < 3:
            shown += 1
            print(f"  {what} line {n + 1}: arm64 {la[:160]}\n  {' ' * len(what)}        x86-64 {lb[:160]}")
        check(ok, f"{what} line {n + 1} differs beyond the tolerance")
    # Within the tolerance is not enough: built the documented way, the board computes the
    # desktop's answers to the bit (a fused multiply-add, for one, changes the last bits).
    check(differ == 0, f"{what}: {differ} line(s) differ from the x86-64 answer, by up to {worst:.3g}")
    print(f"{what}: {len(b)} lines ({values} fields), {differ} differ" + (f" (largest difference {worst:.3g})" if differ else ""),
          flush=True)


def tables(path):
    db = sqlite3.connect(path)
    names = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")]
    out = {}
    for t in names:
        out[t] = sorted(db.execute(f'SELECT * FROM "{t}"').fetchall(), key=repr)
    db.close()
    return out


def compiled_tiles(tmp):
    cell = os.path.join(DATA, "enc", "US4MD81M", "US4MD81M.000")
    sets = []
    for tools, name in ((ARM, "arm64"), (X86, "x86-64")):
        os.makedirs(os.path.join(tmp, name))
        out = os.path.join(tmp, name, "US4MD81M.mbtiles")
        r = subprocess.run([tools, "compile", "-j", "4", out, cell], capture_output=True, text=True, timeout=1200)
        check(r.returncode == 0, f"compile on {name}: {r.stderr[-400:]}")
        sets.append(tables(out))
    a, b = sets
    check(sorted(a) == sorted(b), f"US4MD81M: tables {sorted(a)} on arm64, {sorted(b)} on x86-64")
    tiles = 0
    for t in sorted(b):
        rows_a, rows_b = a.get(t, []), b[t]
        same = rows_a == rows_b
        if t == "tiles":
            tiles = len(rows_b)
            blob = sum(len(r[-1]) for r in rows_b)
        if not same:
            extra = [r for r in rows_a if r not in rows_b][:3]
            missing = [r for r in rows_b if r not in rows_a][:3]
            print(f"  table {t}: arm64 only {[repr(r)[:200] for r in extra]}, x86-64 only {[repr(r)[:200] for r in missing]}")
        check(same, f"US4MD81M: table {t} differs ({len(rows_a)} rows on arm64, {len(rows_b)} on x86-64)")
    print(f"US4MD81M: {len(b)} tables, {tiles} tiles ({blob} bytes) compared byte for byte", flush=True)


def marine_logs():
    exact = lambda path, v: 0.0  # noqa: E731  decoders print what the sentence says
    for name in sorted(os.listdir(os.path.join(DATA, "nmea0183"))):
        path = os.path.join(DATA, "nmea0183", name)
        arm, x86 = both(["marine-decode", path])
        compare_lines(f"marine-decode {name}", arm, x86, exact)
    for name in sorted(os.listdir(os.path.join(DATA, "nmea2000"))):
        path = os.path.join(DATA, "nmea2000", name)
        arm, x86 = both(["marine-decode", "--n2k", path])
        compare_lines(f"marine-decode --n2k {name}", arm, x86, exact)


def tide_year():
    # 2026 at six-minute steps, with the year's high and low waters. The reference tests allow
    # 0.5 % of the range and minutes: here 1 mm and 1 s.
    start, end = 1767225600, 1798761600

    def tolerance(path, v):
        return 1.0 if path.startswith(".events") and path.endswith("[0]") else 1e-3

    for station in ("8447173", "9414290", "1612340"):
        arm, x86 = both(["tide-predict", "tide", station, str(start), str(end), "360"])
        compare_lines(f"tide-predict {station} 2026", arm, x86, tolerance)


def grib_samples(tmp):
    random.seed(63)
    # A 0.25-degree regional grid across 0 degrees in simple and JPEG 2000 packing.
    ni, nj, d, lat0, lon0 = 81, 61, 0.25, 52.0, -10.0
    geometry = [("Ni", ni), ("Nj", nj), ("latitudeOfFirstGridPointInDegrees", lat0),
                ("longitudeOfFirstGridPointInDegrees", lon0 % 360),
                ("latitudeOfLastGridPointInDegrees", lat0 - d * (nj - 1)),
                ("longitudeOfLastGridPointInDegrees", (lon0 + d * (ni - 1)) % 360),
                ("iDirectionIncrementInDegrees", d), ("jDirectionIncrementInDegrees", d), ("jScansPositively", 0)]
    points = "".join(f"{random.uniform(lat0 - d * (nj - 1), lat0)!r} {random.uniform(lon0, lon0 + d * (ni - 1))!r}\n"
                     for _ in range(500))
    for packing in ("grid_simple", "grid_jpeg"):
        parts = []
        for comp, number in (("u", 2), ("v", 3)):
            vals = [9 * math.sin(0.3 * i + 0.1 * j + number) + 0.01 * ((i * 13 + j * 7) % 17) for j in range(nj) for i in range(ni)]
            raw = wind_field(os.path.join(tmp, f"{packing}-{comp}.raw.grib2"), number, geometry, vals)
            out = os.path.join(tmp, f"{packing}-{comp}.grib2")
            if packing == "grid_simple":
                os.rename(raw, out)
            else:
                grib_run(["grib_set", "-r", "-s", "packingType=" + packing, raw, out])
            parts.append(open(out, "rb").read())
        path = os.path.join(tmp, f"{packing}.grib2")
        with open(path, "wb") as f:
            f.write(b"".join(parts))
        arm, x86 = both(["grib-sample", path], stdin=points.encode())
        # the GRIB reference test's tolerance: 2e-4 of the value (at least of 1 m/s)
        compare_lines(f"grib-sample {packing}", arm, x86, lambda path, v: 2e-4 * max(1.0, abs(v)))


def main():
    for t in (ARM, X86):
        check(os.access(t, os.X_OK), f"no program {t}")
    if failures:
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        compiled_tiles(tmp)
        marine_logs()
        tide_year()
        grib_samples(tmp)
    if failures:
        print(f"{len(failures)} difference(s) between the arm64 and x86-64 tools")
        return 1
    print("the arm64 tools answer as the x86-64 ones do")
    return 0


if __name__ == "__main__":
    sys.exit(main())
