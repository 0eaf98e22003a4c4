"""Our GRIB2 reading and wind sampling against ecCodes' own tools. The test makes wind files
with grib_filter and grib_set from the samples of libeccodes-data (a global 2-degree lat/lon
grid, a regional lat/lon grid across 0 degrees and a Lambert conformal grid like HRRR's) in the
packing named on the command line, reads them with `navorin-tools grib-sample`, and compares
200 sampled points per grid with grib_get_data and grib_ls -l LAT,LON:
- points on grid nodes (edges included) equal ecCodes' decoded value there;
- lat/lon points between nodes (across the 0/360 seam too) equal the bilinear blend of
  grib_get_data's four surrounding values;
- Lambert cell centres lie within their four corners and near their mean.
Exit 77 (skipped) when this ecCodes cannot write the packing."""
import json
import math
import os
import random
import subprocess
import sys
import tempfile

from grib_make import reference, run, wind_field

TOOLS = os.environ["NAVORIN_TOOLS"]
PACKING = sys.argv[1]
failures = []
random.seed(23)


def check(cond, what):
    if not cond:
        print("FAIL " + what, flush=True)
        failures.append(what)


def field(folder, name, number, geometry, values):
    """One 10 m wind component (discipline 0, category 2) made with grib_filter, then packed."""
    raw = wind_field(os.path.join(folder, name + ".raw.grib2"), number, geometry, values)
    out = os.path.join(folder, name + ".grib2")
    if PACKING == "grid_simple":
        os.rename(raw, out)
    else:
        r = subprocess.run(["grib_set", "-r", "-s", "packingType=" + PACKING, raw, out], capture_output=True, text=True)
        if r.returncode != 0 or not os.path.exists(out):
            print(f"SKIPPED: this ecCodes cannot write {PACKING} packing ({(r.stderr or r.stdout).strip()})")
            sys.exit(77)
    packed = run(["grib_get", "-p", "packingType", out]).stdout.strip()
    if packed != PACKING:
        print(f"SKIPPED: this ecCodes wrote {packed} for {PACKING}")
        sys.exit(77)
    return out


def nearest(path, lat, lon):
    """grib_ls -l LAT,LON,1: the value at the nearest grid point."""
    out = run(["grib_ls", "-l", f"{lat},{lon},1", "-p", "shortName", path]).stdout.splitlines()
    for i, ln in enumerate(out):
        if ln.split()[:2] == ["shortName", "value"]:
            return float(out[i + 1].split()[1])
    return None


def sample(files, points):
    both = os.path.join(os.path.dirname(files[0]), "both.grib2")
    with open(both, "wb") as out:
        for f in files:
            out.write(open(f, "rb").read())
    text = "".join(f"{lat!r} {lon!r}\n" for lat, lon in points)
    lines = run([TOOLS, "grib-sample", both], input=text).stdout.splitlines()
    head = json.loads(lines[0])
    return head, [json.loads(x) for x in lines[1:]]


def close(a, b, scale=1.0):
    return a is not None and b is not None and abs(a - b) <= 2e-4 * max(1.0, abs(b)) * scale


def latlon_case(folder, name, lat0, lon0, dlat, dlon, ni, nj, seam):
    lat_last = lat0 + dlat * (nj - 1)
    lon_last = lon0 + dlon * (ni - 1)
    geometry = [("Ni", ni), ("Nj", nj), ("latitudeOfFirstGridPointInDegrees", lat0),
                ("longitudeOfFirstGridPointInDegrees", lon0), ("latitudeOfLastGridPointInDegrees", lat_last),
                ("longitudeOfLastGridPointInDegrees", lon_last % 360), ("iDirectionIncrementInDegrees", dlon),
                ("jDirectionIncrementInDegrees", abs(dlat)), ("jScansPositively", 0)]
    grids = []
    for comp, number in (("u", 2), ("v", 3)):
        vals = [12 * math.sin(math.radians(lat0 + dlat * j) * 3 + (1 if comp == "v" else 0)) +
                7 * math.cos(math.radians(lon0 + dlon * i) * 2) + 0.37 * ((i * 7 + j * 3) % 11)
                for j in range(nj) for i in range(ni)]
        grids.append(field(folder, f"{name}_{comp}", number, geometry, vals))
    refs = [reference(g) for g in grids]
    check(len(refs[0]) == ni * nj, f"{name}: grib_get_data lists every point")
    pts, want = [], []
    wraps = abs(dlon * ni - 360) < 1e-9
    # 100 grid nodes: the four corners, the edges, then random nodes
    nodes = [(0, 0), (ni - 1, 0), (0, nj - 1), (ni - 1, nj - 1)]
    nodes += [(random.randrange(ni), 0) for _ in range(8)] + [(random.randrange(ni), nj - 1) for _ in range(8)]
    nodes += [(0, random.randrange(nj)) for _ in range(8)] + [(ni - 1, random.randrange(nj)) for _ in range(8)]
    while len(nodes) < 100:
        nodes.append((random.randrange(ni), random.randrange(nj)))
    for i, j in nodes:
        k = j * ni + i
        lat, lon = refs[0][k][0], refs[0][k][1]
        pts.append((lat, lon if random.random() < 0.5 else lon - 360))
        want.append((refs[0][k][2], refs[1][k][2]))
    # 100 points between nodes; on a global grid a third of them in the seam's last column
    while len(pts) < 200:
        fj = random.uniform(0, nj - 1)
        if wraps and len(pts) % 3 == 0:
            fi = random.uniform(ni - 1, ni - 1e-6)
        else:
            fi = random.uniform(0, ni - 1)
        if len(pts) % 17 == 0:
            fj = float(nj - 1)  # on the last row
        i0, j0 = int(math.floor(fi)), int(math.floor(fj))
        a, b = fi - i0, fj - j0
        i1 = (i0 + 1) % ni if wraps else min(i0 + 1, ni - 1)
        j1 = min(j0 + 1, nj - 1)
        w = []
        for r in refs:
            c = [r[j0 * ni + i0][2], r[j0 * ni + i1][2], r[j1 * ni + i0][2], r[j1 * ni + i1][2]]
            w.append((1 - a) * (1 - b) * c[0] + a * (1 - b) * c[1] + (1 - a) * b * c[2] + a * b * c[3])
        lat = refs[0][j0 * ni][0] + (fj - j0) * dlat
        lon = (lon0 + fi * dlon)
        lon = lon - 360 if lon >= 180 and random.random() < 0.5 else lon
        pts.append((lat, lon))
        want.append(tuple(w))
    head, got = sample(grids, pts)
    check(head.get("kind") == "latlon" and head.get("ni") == ni and head.get("nj") == nj, f"{name}: grid {head}")
    bad = 0
    for p, w, g in zip(pts, want, got):
        if g is None or not close(g["u"], w[0]) or not close(g["v"], w[1]):
            bad += 1
            if bad <= 5:
                check(False, f"{name} at {p}: ours {g}, ecCodes {w}")
    check(bad == 0, f"{name}: {bad} of {len(pts)} points differ")
    # grib_ls -l at a few nodes agrees with grib_get_data (and so with us)
    for i, j in nodes[:6]:
        k = j * ni + i
        v = nearest(grids[0], refs[0][k][0], refs[0][k][1])
        check(close(v, refs[0][k][2]), f"{name}: grib_ls -l at node {i},{j} gives {v}, not {refs[0][k][2]}")
    print(f"{name} {PACKING}: {len(pts)} points compared, {bad} differ", flush=True)


def lambert_case(folder, name):
    nx, ny = 40, 30
    geometry = [("gridDefinitionTemplateNumber", 30), ("shapeOfTheEarth", 6), ("Nx", nx), ("Ny", ny),
                ("latitudeOfFirstGridPoint", 21138000), ("longitudeOfFirstGridPoint", 237280000),
                ("LaD", 38500000), ("LoV", 262500000), ("Latin1", 38500000), ("Latin2", 38500000),
                ("Dx", 90000000), ("Dy", 90000000), ("scanningMode", 64), ("resolutionAndComponentFlags", 0)]
    grids = []
    for comp, number in (("u", 2), ("v", 3)):
        vals = [8 * math.sin(i / 5.0 + (0.7 if comp == "v" else 0)) + 5 * math.cos(j / 4.0) + 0.01 * i * j
                for j in range(ny) for i in range(nx)]
        grids.append(field(folder, f"{name}_{comp}", number, geometry, vals))
    refs = [reference(g) for g in grids]
    check(len(refs[0]) == nx * ny, f"{name}: grib_get_data lists every point")
    pts, kinds = [], []
    nodes = [(0, 0), (nx - 1, 0), (0, ny - 1), (nx - 1, ny - 1)]
    nodes += [(random.randrange(nx), 0) for _ in range(6)] + [(random.randrange(nx), ny - 1) for _ in range(6)]
    nodes += [(0, random.randrange(ny)) for _ in range(6)] + [(nx - 1, random.randrange(ny)) for _ in range(6)]
    while len(nodes) < 100:
        nodes.append((random.randrange(nx), random.randrange(ny)))
    for i, j in nodes:
        k = j * nx + i
        # Edge nodes move 1e-7 degree inward: the positions ecCodes prints round to either
        # side of the edge, which then lies outside the grid by a hair.
        lat = refs[0][k][0] + (1e-7 if j == 0 else -1e-7 if j == ny - 1 else 0)
        lon = refs[0][k][1] + (1e-7 if i == 0 else -1e-7 if i == nx - 1 else 0)
        pts.append((lat, lon))
        kinds.append(("node", k))
    while len(pts) < 200:
        i, j = random.randrange(nx - 1), random.randrange(ny - 1)
        corners = [j * nx + i, j * nx + i + 1, (j + 1) * nx + i, (j + 1) * nx + i + 1]
        lat = sum(refs[0][c][0] for c in corners) / 4
        lon = sum(((refs[0][c][1] + 180) % 360 - 180) for c in corners) / 4
        pts.append((lat, lon))
        kinds.append(("centre", corners))
    head, got = sample(grids, pts)
    check(head.get("kind") == "lambert" and head.get("ni") == nx and head.get("nj") == ny, f"{name}: grid {head}")
    bad = 0
    for p, (kind, where), g in zip(pts, kinds, got):
        ok = g is not None
        if ok and kind == "node":
            ok = close(g["u"], refs[0][where][2], 5) and close(g["v"], refs[1][where][2], 5)
        elif ok:
            for comp, r in (("u", refs[0]), ("v", refs[1])):
                c = [r[q][2] for q in where]
                spread = max(c) - min(c)
                mean = sum(c) / 4
                if not (min(c) - 1e-4 <= g[comp] <= max(c) + 1e-4 and abs(g[comp] - mean) <= 0.05 * spread + 1e-3):
                    ok = False
        if not ok:
            bad += 1
            if bad <= 5:
                check(False, f"{name} {kind} at {p}: ours {g}")
    check(bad == 0, f"{name}: {bad} of {len(pts)} points differ")
    for i, j in nodes[:6]:
        k = j * nx + i
        v = nearest(grids[0], refs[0][k][0], refs[0][k][1])
        check(close(v, refs[0][k][2]), f"{name}: grib_ls -l at node {i},{j} gives {v}, not {refs[0][k][2]}")
    print(f"{name} {PACKING}: {len(pts)} points compared, {bad} differ", flush=True)


with tempfile.TemporaryDirectory() as tmp:
    latlon_case(os.path.join(tmp), "global", 45.0, 0.0, -2.0, 2.0, 180, 46, True)
    os.makedirs(os.path.join(tmp, "r"))
    latlon_case(os.path.join(tmp, "r"), "across0", 60.0, 350.0, -0.25, 0.25, 81, 41, None)
    # 80,000 points: large enough to be read from the file's integers where the packing allows
    os.makedirs(os.path.join(tmp, "q"))
    latlon_case(os.path.join(tmp, "q"), "large", 60.0, 300.0, -0.25, 0.25, 400, 200, None)
    os.makedirs(os.path.join(tmp, "l"))
    lambert_case(os.path.join(tmp, "l"), "lambert")

if failures:
    print(f"{len(failures)} checks failed")
    sys.exit(1)
print("all checks passed")
