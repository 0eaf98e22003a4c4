"""GRIB2 cases beyond one field per message, checked against ecCodes:
- rotation: Lambert conformal winds given relative to the grid (resolutionAndComponentFlags
  bit 0x08) come out true-north based. The expected u/v at every grid node are worked out here
  from grib_get_data's grid-relative values, ecCodes' own longitudes and the cone's formula
  (angle = n * (lon - LoV), n = sin(Latin1) for a tangent cone, the secant formula otherwise).
  The same grid with the flag clear is not turned.
- multi: several fields in one GRIB2 message (sections 4 to 7 repeated, and sections 3 to 7
  repeated), made from single-field messages made with grib_filter; ecCodes reads them as
  several fields (grib_ls -p shortName) and our reader gives the same values as for the
  single-field messages, at every point grib_get_data lists.
- scanning: latitude/longitude grids stored with every combination of scanning bits 0x80 (points
  run westward), 0x40 (rows run northward) and 0x20 (points run along meridians), one of them
  across the 0 meridian; our samples at every point grib_get_data lists equal its values.
The Lambert grids are sampled exactly at ecCodes' positions of their nodes, edge nodes included.
Run as: grib_fields_test.py rotation|multi|scanning"""
import json
import math
import os
import struct
import sys
import tempfile

from grib_make import reference, run, wind_field

TOOLS = os.environ["NAVORIN_TOOLS"]
failures = []


def check(cond, what):
    if not cond:
        print("FAIL " + what, flush=True)
        failures.append(what)


def field(folder, name, number, geometry, values, step=3, extra=()):
    return wind_field(os.path.join(folder, name + ".grib2"), number, geometry, values, step, extra)


def sample(path, points):
    text = "".join(f"{lat!r} {lon!r}\n" for lat, lon in points)
    lines = run([TOOLS, "grib-sample", path], input=text).stdout.splitlines()
    return json.loads(lines[0]), [json.loads(x) for x in lines[1:]]


def close(a, b, tol=1e-3):
    return a is not None and b is not None and abs(a - b) <= tol * max(1.0, abs(b))


def lambert_geometry(latin1, latin2, flags, nx, ny):
    return [("gridDefinitionTemplateNumber", 30), ("shapeOfTheEarth", 6), ("Nx", nx), ("Ny", ny),
            ("latitudeOfFirstGridPoint", 21138000), ("longitudeOfFirstGridPoint", 237280000),
            ("LaD", int(latin1 * 1e6)), ("LoV", 262500000), ("Latin1", int(latin1 * 1e6)),
            ("Latin2", int(latin2 * 1e6)), ("Dx", 90000000), ("Dy", 90000000), ("scanningMode", 64),
            ("resolutionAndComponentFlags", flags)]


def cone(latin1, latin2):
    p1, p2 = math.radians(latin1), math.radians(latin2)
    if abs(p1 - p2) < 1e-10:
        return math.sin(p1)
    q = math.pi / 4
    return math.log(math.cos(p1) / math.cos(p2)) / math.log(math.tan(q + p2 / 2) / math.tan(q + p1 / 2))


def node_points(refs, nx, ny):
    """Every grid node where ecCodes puts it (its positions of edge nodes fall a hair to either
    side of the edge)."""
    return [(refs[k][0], refs[k][1]) for k in range(nx * ny)]


def rotation_case(folder, name, latin1, latin2):
    nx, ny = 36, 24
    files = {}
    for flags in (8, 0):
        both = os.path.join(folder, f"{name}_{flags}.grib2")
        with open(both, "wb") as out:
            for comp, number in (("u", 2), ("v", 3)):
                vals = [6 * math.sin(i / 4.0 + (1.1 if comp == "v" else 0)) + 4 * math.cos(j / 3.0) + 3
                        for j in range(ny) for i in range(nx)]
                f = field(folder, f"{name}_{flags}_{comp}", number, lambert_geometry(latin1, latin2, flags, nx, ny), vals)
                out.write(open(f, "rb").read())
        files[flags] = both
    rel = run(["grib_get", "-p", "uvRelativeToGrid", files[8]]).stdout.split()
    check(rel == ["1", "1"], f"{name}: ecCodes reads the winds as grid-relative ({rel})")
    refs = reference(files[8])
    check(len(refs) == 2 * nx * ny, f"{name}: grib_get_data lists both fields")
    u_ref, v_ref = refs[:nx * ny], refs[nx * ny:]
    n = cone(latin1, latin2)
    lov = 262.5
    pts = node_points(u_ref, nx, ny)
    head, got = sample(files[8], pts)
    check(head.get("kind") == "lambert", f"{name}: grid {head}")
    bad, largest = 0, 0.0
    for k, g in enumerate(got):
        lon = u_ref[k][1]
        th = n * math.radians(((lon - lov) + 180) % 360 - 180)
        ug, vg = u_ref[k][2], v_ref[k][2]
        want_u = ug * math.cos(th) + vg * math.sin(th)
        want_v = vg * math.cos(th) - ug * math.sin(th)
        largest = max(largest, abs(math.degrees(th)))
        if g is None or not close(g["u"], want_u) or not close(g["v"], want_v):
            bad += 1
            if bad <= 5:
                check(False, f"{name} node {k} at {pts[k]}: ours {g}, expected u {want_u:.5f} v {want_v:.5f}")
        # The turn keeps the speed.
        if g is not None:
            check(abs(math.hypot(g["u"], g["v"]) - math.hypot(ug, vg)) < 1e-3 * max(1, math.hypot(ug, vg)),
                  f"{name} node {k}: speed changed")
    check(bad == 0, f"{name}: {bad} of {len(pts)} nodes differ")
    check(largest > 5, f"{name}: the grid reaches {largest:.1f} degrees from LoV, too little to show a turn")
    # With the flag clear nothing is turned.
    plain = reference(files[0])
    _, got0 = sample(files[0], pts)
    unturned = sum(1 for k, g in enumerate(got0)
                   if g is not None and close(g["u"], plain[k][2]) and close(g["v"], plain[nx * ny + k][2]))
    check(unturned == len(pts), f"{name}: {len(pts) - unturned} earth-relative nodes were changed")
    print(f"{name}: {len(pts)} nodes compared, largest turn {largest:.1f} degrees, {bad} differ", flush=True)


def sections(msg):
    """The sections 1 to 7 of one GRIB2 message: (number, bytes)."""
    check(msg[:4] == b"GRIB" and msg[7] == 2, "a GRIB2 message")
    total = struct.unpack(">Q", msg[8:16])[0]
    pos, out = 16, []
    while pos < total - 4:
        length = struct.unpack(">I", msg[pos:pos + 4])[0]
        out.append((msg[pos + 4], msg[pos:pos + length]))
        pos += length
    check(msg[total - 4:total] == b"7777", "the message ends with 7777")
    return msg[:16], out


def joined(first, second, from_section):
    """One message: all of first's sections, then second's sections from from_section on."""
    head, a = sections(first)
    _, b = sections(second)
    body = b"".join(s for _, s in a) + b"".join(s for num, s in b if num >= from_section)
    total = 16 + len(body) + 4
    return head[:8] + struct.pack(">Q", total) + body + b"7777"


def bitmap_case(folder, geometry, ni, nj):
    """A second field that reuses the first's bitmap (section 6 with indicator 254)."""
    n = ni * nj
    gone = {k for k in range(n) if (k * 7) % 11 == 0}
    extra = [("bitmapPresent", 1), ("missingValue", 9999)]
    made = []
    for comp, number in (("u", 2), ("v", 3)):
        vals = [9999 if k in gone else (4 if comp == "u" else -2) + math.sin(k / 9.0) for k in range(n)]
        made.append(open(field(folder, f"bm_{comp}", number, geometry, vals, 3, extra), "rb").read())
    head, secs = sections(made[1])
    reuse = b"".join(struct.pack(">IBB", 6, 6, 254) if num == 6 else sec for num, sec in secs)
    v_reusing = head[:8] + struct.pack(">Q", 16 + len(reuse) + 4) + reuse + b"7777"
    multi = os.path.join(folder, "bitmap_multi.grib2")
    with open(multi, "wb") as out:
        out.write(joined(made[0], v_reusing, 4))
    single = os.path.join(folder, "bitmap_single.grib2")
    with open(single, "wb") as out:
        out.write(made[0] + made[1])
    # ecCodes reads the reused bitmap as the single-field messages' own.
    as_given = run(["grib_get_data", "-m", "9999", "-F", "%.6g", multi]).stdout
    check(as_given == run(["grib_get_data", "-m", "9999", "-F", "%.6g", single]).stdout,
          "ecCodes reads the reused bitmap like the field's own")
    rows = [r.split() for r in as_given.splitlines() if r.strip() and not r.startswith("Lat")]
    pts = [(float(r[0]), float(r[1])) for r in rows[:n]]
    _, ours_multi = sample(multi, pts)
    _, ours_single = sample(single, pts)
    check(ours_multi == ours_single, "the reused bitmap reads like the field's own")
    # Where a cell has a missing corner the sampler gives nothing; every answer agrees with ecCodes.
    bad = answered = 0
    for k, g in enumerate(ours_multi):
        u, v = rows[k][2], rows[n + k][2]
        if g is None:
            continue
        answered += 1
        if u == "9999" or v == "9999" or not close(g["u"], float(u), 2e-4) or not close(g["v"], float(v), 2e-4):
            bad += 1
    check(bad == 0 and answered > n // 3, f"reused bitmap: {bad} of {answered} answers differ from ecCodes")
    print(f"reused bitmap: {n} points, {len(gone)} missing, {answered} answered, {bad} differ", flush=True)


def multi_case(folder):
    ni, nj = 30, 20
    geometry = [("Ni", ni), ("Nj", nj), ("latitudeOfFirstGridPointInDegrees", 50.0),
                ("longitudeOfFirstGridPointInDegrees", 350.0), ("latitudeOfLastGridPointInDegrees", 45.25),
                ("longitudeOfLastGridPointInDegrees", 357.25), ("iDirectionIncrementInDegrees", 0.25),
                ("jDirectionIncrementInDegrees", 0.25), ("jScansPositively", 0)]
    singles = {}
    for step in (3, 6):
        for comp, number in (("u", 2), ("v", 3), ("gust", 22)):
            vals = [(5 if comp == "u" else 3) * math.sin(i / 6.0 + step) + math.cos(j / 5.0) * (2 if comp == "v" else 1)
                    + (8 if comp == "gust" else 0) for j in range(nj) for i in range(ni)]
            singles[(step, comp)] = open(field(folder, f"m_{step}_{comp}", number, geometry, vals, step), "rb").read()
    # One message per time with its three fields (sections 4-7 repeated); and one message with
    # u and v of the first time repeating sections 3-7.
    per_time = os.path.join(folder, "per_time.grib2")
    with open(per_time, "wb") as out:
        for step in (3, 6):
            m = joined(singles[(step, "u")], singles[(step, "v")], 4)
            m = joined(m, singles[(step, "gust")], 4)
            out.write(m)
    with_grid = os.path.join(folder, "with_grid.grib2")
    with open(with_grid, "wb") as out:
        out.write(joined(singles[(3, "u")], singles[(3, "v")], 3))
    single = os.path.join(folder, "single.grib2")
    with open(single, "wb") as out:
        for step in (3, 6):
            for comp in ("u", "v", "gust"):
                out.write(singles[(step, comp)])

    for path, messages, fields in ((per_time, 2, 6), (with_grid, 1, 2)):
        data = open(path, "rb").read()
        check(data.count(b"GRIB") == messages, f"{os.path.basename(path)}: {messages} messages")
        found = len(run(["grib_get", "-p", "shortName,step", path]).stdout.split("\n")) - 1
        check(found == fields, f"{os.path.basename(path)}: ecCodes reads {found} fields, not {fields}")

    refs = reference(single)
    n = ni * nj
    pts = [(refs[k][0], refs[k][1]) for k in range(n)]
    for path, times in ((per_time, (3, 6)), (with_grid, (3,))):
        head, _ = sample(path, [])
        check(len(head.get("steps", [])) == len(times), f"{os.path.basename(path)}: times {head}")
        for t_index, step in enumerate(times):
            t = head["steps"][t_index] if t_index < len(head.get("steps", [])) else 0
            text = "".join(f"{lat!r} {lon!r} {t!r}\n" for lat, lon in pts)
            lines = run([TOOLS, "grib-sample", path], input=text).stdout.splitlines()[1:]
            got = [json.loads(x) for x in lines]
            check(len(got) == n, f"{os.path.basename(path)}: {len(got)} answers for {n} points")
            base = (0 if step == 3 else 3) * n
            bad = 0
            for k, g in enumerate(got):
                want_u, want_v = refs[base + k][2], refs[base + n + k][2]
                ok = g is not None and close(g["u"], want_u, 2e-4) and close(g["v"], want_v, 2e-4)
                if ok and path == per_time:
                    ok = g.get("gust") is not None and close(g["gust"], refs[base + 2 * n + k][2], 2e-4)
                if not ok:
                    bad += 1
                    if bad <= 3:
                        check(False, f"{os.path.basename(path)} step {step} point {k}: ours {g}, "
                                     f"ecCodes {want_u} {want_v}")
            check(bad == 0, f"{os.path.basename(path)} step {step}: {bad} of {n} points differ")
            print(f"{os.path.basename(path)} step {step}: {n} points compared, {bad} differ", flush=True)
    bitmap_case(folder, geometry, ni, nj)


def scanning_case(folder):
    ni, nj, d = 12, 8, 0.5
    north, south = 50.0, 50.0 - d * (nj - 1)
    for mode in (0x00, 0x40, 0x80, 0xC0, 0x20, 0x60, 0xA0, 0xE0):
        west = -3.0 if mode == 0x80 else 10.0  # one grid across the 0 meridian
        east = west + d * (ni - 1)
        first_lon, last_lon = (east, west) if mode & 0x80 else (west, east)
        first_lat, last_lat = (south, north) if mode & 0x40 else (north, south)
        geometry = [("Ni", ni), ("Nj", nj), ("scanningMode", mode),
                    ("latitudeOfFirstGridPointInDegrees", first_lat), ("longitudeOfFirstGridPointInDegrees", first_lon % 360),
                    ("latitudeOfLastGridPointInDegrees", last_lat), ("longitudeOfLastGridPointInDegrees", last_lon % 360),
                    ("iDirectionIncrementInDegrees", d), ("jDirectionIncrementInDegrees", d)]
        path = os.path.join(folder, f"scan_{mode:02x}.grib2")
        with open(path, "wb") as out:
            for comp, number in (("u", 2), ("v", 3)):
                vals = [(1 if comp == "u" else -1) * (k % 17) + k / 7.0 for k in range(ni * nj)]
                out.write(open(field(folder, f"scan_{mode:02x}_{comp}", number, geometry, vals), "rb").read())
        refs = reference(path)
        check(len(refs) == 2 * ni * nj, f"scanning {mode:#04x}: grib_get_data lists both fields")
        n = ni * nj
        pts = [(refs[k][0], refs[k][1]) for k in range(n)]
        head, got = sample(path, pts)
        check(head.get("kind") == "latlon", f"scanning {mode:#04x}: grid {head}")
        check(len(got) == n, f"scanning {mode:#04x}: {len(got)} answers for {n} points")
        bad = 0 if len(got) == n else n
        for k, g in enumerate(got):
            want_u, want_v = refs[k][2], refs[n + k][2]
            if g is None or not close(g["u"], want_u, 2e-4) or not close(g["v"], want_v, 2e-4):
                bad += 1
                if bad <= 3:
                    check(False, f"scanning {mode:#04x} point {k} at {pts[k]}: ours {g}, ecCodes {want_u} {want_v}")
        check(bad == 0, f"scanning {mode:#04x}: {bad} of {n} points differ")
        print(f"scanning {mode:#04x}: {n} points compared, {bad} differ", flush=True)


with tempfile.TemporaryDirectory() as tmp:
    if sys.argv[1] == "rotation":
        rotation_case(tmp, "tangent", 38.5, 38.5)
        rotation_case(tmp, "secant", 33.0, 45.0)
    elif sys.argv[1] == "scanning":
        scanning_case(tmp)
    else:
        multi_case(tmp)

if failures:
    print(f"{len(failures)} checks failed")
    sys.exit(1)
print("all checks passed")
