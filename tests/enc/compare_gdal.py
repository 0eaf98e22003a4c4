#!/usr/bin/python3
"""Compares `navorin-tools s57-dump` with GDAL's S-57 driver on cells with their updates.

Usage: compare_gdal.py NAVORIN_TOOLS CELL.000 [CELL.000 ...]

Both readers are run at test time. The cell's identification and parameters after the
updates (name, edition, update number and dates, scale, datums) must agree. Features are matched by (OBJL, RCID); for each one the
attribute values, the point and sounding positions and depths, the line vertex sequences
and the area rings (as a set, start vertex free) must agree.

Deliberate differences, not counted as faults:
- GDAL keeps only the attributes that its catalogue lists for the feature's class; the
  reader keeps every attribute of the record (the extra ones are counted and shown).
- GDAL turns area rings to its own winding; the reader keeps the winding of the cell's
  edges, so rings are compared without regard to their direction (the count is shown).
- GDAL drops empty items of list values (",4" reads as the list 4); the reader keeps the
  text as stored, so empty items are left out of the comparison.
- Where an area's boundary has a gap GDAL gives up and writes unclosed rings; the reader
  closes the gap straight across. Such areas are counted, not compared.
- GDAL writes an attribute with an empty value as empty, which CSV cannot tell from absent;
  empty values are treated as absent on both sides.
"""
import csv
import json
import math
import os
import re
import subprocess
import sys
import tempfile

csv.field_size_limit(1 << 30)

# Differences on single features of the IHO test cells (which hold deliberate errors), each
# with its reason: (cell, OBJL, RCID) or (cell, None, None) for the whole cell.
KNOWN = {
    ("AA500001", 122, 194): "an edge's end node is missing: GDAL drops the whole line, the reader leaves "
                            "out only that edge",
    ("AA500001", 126, 188): "the edge lists its end node first: GDAL takes the pointers by position, "
                            "the reader by their TOPI",
    ("AA500004", None, None): "GDAL cannot open it (a record holds a field, ARCC, that the descriptive "
                              "record doesn't define); the reader does not use the descriptive record",
    ("AA500004", 12, 134): "two feature records share one id: the reader lists the feature twice with "
                           "the later record, as the base cell lists it",
    ("AA500003", "cell", "name"): "the descriptive record gives DSID another layout: GDAL follows it and "
                                  "loses the name's first letter, the reader keeps the binary layout of S-57 "
                                  "and reads AA500003.000",
    ("AA500007", None, None): "an update instruction is out of range: GDAL warns and applies the rest, "
                              "the reader refuses the cell rather than show a half-updated chart",
}
GDAL = "/usr/share/gdal"
POS_TOL = 1e-7
DEPTH_TOL = 1e-3
STATS = {"rings": 0, "rings turned": 0, "failed assemblies": 0}
SKIP_LAYERS = {"DSID", "Edge", "Face", "ConnectedNode", "IsolatedNode"}
FIXED_COLUMNS = {"WKT", "RCID", "PRIM", "GRUP", "OBJL", "RVER", "AGEN", "FIDN", "FIDS", "LNAM",
                 "LNAM_REFS", "FFPT_RIND", "DEPTH", "NAME_RCNM", "NAME_RCID", "ORNT", "USAG", "MASK"}


def read_catalogue():
    attrs = {}
    with open(os.path.join(GDAL, "s57attributes.csv"), newline="", encoding="latin-1") as f:
        for row in csv.DictReader(f):
            attrs[int(row["Code"])] = (row["Acronym"], row["Attributetype"])
    classes = {}
    with open(os.path.join(GDAL, "s57objectclasses.csv"), newline="", encoding="latin-1") as f:
        for row in csv.DictReader(f):
            classes[int(row["Code"])] = row["Acronym"]
    return attrs, classes


def ours(tools, cell, faults, known):
    run = subprocess.run([tools, "s57-dump", "--header", cell], capture_output=True)
    if run.returncode != 0:
        return None, run.stderr.decode("utf-8", "replace").strip()
    features = {}
    lines = run.stdout.decode("utf-8").splitlines()
    features["cell"] = json.loads(lines[0])["cell"]
    for line in lines[1:]:
        f = json.loads(line)
        p = f["properties"]
        key = (p["OBJL"], p["RCID"])
        if key in features and not known(key):
            faults.append(f"feature {key} listed twice by s57-dump")
        features[key] = f
    return features, None


def gdal(cell, tmp):
    run = subprocess.run(["ogr2ogr", "-f", "CSV", "-lco", "GEOMETRY=AS_WKT", "-oo", "UPDATES=APPLY",
                          "-oo", "SPLIT_MULTIPOINT=ON", "-oo", "ADD_SOUNDG_DEPTH=ON",
                          "-oo", "RETURN_PRIMITIVES=OFF", os.path.join(tmp, "gdal"), cell],
                         capture_output=True)
    if run.returncode != 0:
        return None
    features = {}
    with open(os.path.join(tmp, "gdal", "DSID.csv"), newline="", encoding="utf-8", errors="surrogateescape") as f:
        features["cell"] = next(csv.DictReader(f))
    for name in sorted(os.listdir(os.path.join(tmp, "gdal"))):
        layer = name[:-4]
        if layer in SKIP_LAYERS:
            continue
        with open(os.path.join(tmp, "gdal", name), newline="", encoding="utf-8", errors="surrogateescape") as f:
            for row in csv.DictReader(f):
                key = (int(row["OBJL"]), int(row["RCID"]))
                if key in features and layer == "SOUNDG":
                    features[key]["soundings"].append(row)
                    continue
                if key in features:
                    raise SystemExit(f"GDAL lists feature {key} twice")
                features[key] = {"layer": layer, "row": row, "soundings": [row]}
    return features


def parse_wkt(text):
    """(type, nested lists of coordinate tuples) of a WKT text; unclosed rings are kept."""
    kind = text.split("(")[0].split()[0]
    tokens = re.findall(r"\(|\)|,|[-+0-9.eE]+", text[len(kind):])

    def parse(i):
        assert tokens[i] == "("
        i += 1
        items = []
        while True:
            if tokens[i] == "(":
                item, i = parse(i)
            else:
                item = []
                while tokens[i] not in (",", ")"):
                    item.append(float(tokens[i]))
                    i += 1
                item = tuple(item)
            items.append(item)
            if tokens[i] == ")":
                return items, i + 1
            i += 1  # ","

    return kind, (parse(0)[0] if tokens else [])


def near(a, b, tol):
    return all(abs(x - y) <= tol for x, y in zip(a, b)) and len(a) == len(b)


def same_sequence(a, b):
    return len(a) == len(b) and all(near(p[:2], q[:2], POS_TOL) for p, q in zip(a, b))


def rotated(pts):
    i = pts.index(min(pts))
    return tuple(pts[i:] + pts[:i])


def canonical_ring(ring, either_way=True):
    """The ring from its smallest vertex on; with either_way, in its smaller direction."""
    pts = [(round(x * 1e7), round(y * 1e7)) for x, y in (p[:2] for p in ring)]
    if len(pts) > 1 and pts[0] == pts[-1]:
        pts = pts[:-1]
    if not pts:
        return ()
    if not either_way:
        return rotated(pts)
    return min(rotated(pts), rotated(pts[::-1]))


def compare_geometry(key, mine, theirs):
    g = mine["geometry"]
    row = theirs["row"]
    text = row.get("WKT") or ""
    if g is None or not text:
        return None if (g is None) == (not text) else f"geometry present on one side only ({g and g['type']} / {text[:30]})"
    t = g["type"]
    if t == "MultiPoint":
        pts = [parse_wkt(r["WKT"])[1][0] for r in theirs["soundings"]]
        depths = [float(r["DEPTH"]) for r in theirs["soundings"]]
        if len(pts) != len(g["coordinates"]):
            return f"{len(g['coordinates'])} soundings, GDAL has {len(pts)}"
        for (x, y, d), p, gd in zip(g["coordinates"], pts, depths):
            if not near((x, y), p[:2], POS_TOL) or abs(d - gd) > DEPTH_TOL:
                return f"sounding ({x}, {y}, {d}) vs ({p[0]}, {p[1]}, {gd})"
        return None
    kind, coords = parse_wkt(text)
    if t == "Point":
        return None if near(g["coordinates"], coords[0][:2], POS_TOL) else "point position differs"
    if t in ("LineString", "MultiLineString"):
        lines = [g["coordinates"]] if t == "LineString" else g["coordinates"]
        theirs_lines = coords if kind == "MULTILINESTRING" else [coords]
        if len(lines) != len(theirs_lines) or not all(same_sequence(a, b) for a, b in zip(lines, theirs_lines)):
            return f"line vertices differ ({len(lines)} lines vs {len(theirs_lines)})"
        return None
    if t == "Polygon":
        rings = [r for poly in coords for r in poly] if kind == "MULTIPOLYGON" else coords
        if any(r[0] != r[-1] for r in rings):
            STATS["failed assemblies"] += 1
            return None
        a = sorted(canonical_ring(r) for r in g["coordinates"])
        b = sorted(canonical_ring(r) for r in rings)
        if a != b:
            return f"rings differ ({len(a)} rings vs {len(b)})"
        same_way = set(canonical_ring(r, False) for r in rings)
        STATS["rings"] += len(a)
        STATS["rings turned"] += sum(1 for r in g["coordinates"] if canonical_ring(r, False) not in same_way)
        return None
    return f"unexpected geometry {t}"


def normal_value(kind, text):
    text = text.strip() if kind in "EIF" else text
    if kind in "EI":
        digits = ""
        for i, c in enumerate(text):
            if c.isdigit() or (i == 0 and c in "+-"):
                digits += c
            else:
                break
        try:
            return int(digits)
        except ValueError:
            return 0
    if kind == "F":
        try:
            return float(text)
        except ValueError:
            return 0.0
    if kind == "L":
        return [s for s in text.split(",") if s]
    return text


def gdal_value(kind, text):
    if kind == "L":
        return json.loads(text)
    if kind in "EI":
        return int(text)
    if kind == "F":
        return float(text)
    return text


def compare_cell(tools, cell, attrs, classes):
    """The faults found on one cell (an empty list when it agrees)."""
    acronym_code = {a: (c, k) for c, (a, k) in attrs.items()}
    stem = os.path.basename(cell).split(".")[0]
    used = set()

    def known(key):
        reason = KNOWN.get((stem,) + tuple(key))
        if reason:
            used.add((stem,) + tuple(key))
        return reason

    faults = []
    mine, refused = ours(tools, cell, faults, known)
    if refused:
        reason = known((None, None))
        if reason:
            print(f"deliberate: {stem} refused ({refused}): {reason}")
            return []
        return [f"s57-dump failed: {refused}"]
    my_cell = mine.pop("cell")
    with tempfile.TemporaryDirectory() as tmp:
        theirs = gdal(cell, tmp)
    if theirs is None:
        reason = known((None, None))
        if reason:
            print(f"deliberate: {stem}: {len(mine)} features, not compared: {reason}")
            return faults
        return faults + ["GDAL could not read the cell"]
    their_cell = theirs.pop("cell")
    for mine_key, column, convert in (("name", "DSID_DSNM", str), ("edition", "DSID_EDTN", int),
                                      ("update_number", "DSID_UPDN", int), ("update_date", "DSID_UADT", str),
                                      ("issue_date", "DSID_ISDT", str), ("scale", "DSPM_CSCL", int),
                                      ("vertical_datum", "DSPM_VDAT", int), ("sounding_datum", "DSPM_SDAT", int)):
        if my_cell[mine_key] != convert(their_cell[column]) and not known(("cell", mine_key)):
            faults.append(f"cell {mine_key} = {my_cell[mine_key]!r}, GDAL {their_cell[column]!r}")
    for k in sorted(set(mine) - set(theirs)):
        faults.append(f"{classes.get(k[0], k[0])} {k[1]}: only in s57-dump")
    for k in sorted(set(theirs) - set(mine)):
        faults.append(f"{classes.get(k[0], k[0])} {k[1]}: only in GDAL")
    extra_attributes = {}
    values = 0
    for key in sorted(set(mine) & set(theirs)):
        m, t = mine[key], theirs[key]
        name = f"{t['layer']} {key[1]}"
        if known(key):
            continue
        if m["properties"]["class"] not in (None, t["layer"]):
            faults.append(f"{name}: class {m['properties']['class']}")
        my_attrs = {}
        for k, v in m["properties"]["attributes"].items():
            if k.startswith("#"):
                k = attrs.get(int(k[1:]), (k, "S"))[0]
            if v != "":
                my_attrs[k] = v
        for column, text in t["row"].items():
            if column in FIXED_COLUMNS or column is None:
                continue
            kind = acronym_code.get(column, (0, "S"))[1]
            mv = my_attrs.pop(column, None)
            if text == "[]":
                text = ""  # GDAL's empty list: the attribute is absent
            if text == "" and mv is None:
                continue
            values += 1
            if mv is None or text == "":
                faults.append(f"{name}: {column} = {mv!r}, GDAL {text!r}")
                continue
            a, b = normal_value(kind, mv), gdal_value(kind, text)
            if kind == "F" and isinstance(a, float) and math.isclose(a, b, rel_tol=1e-12, abs_tol=1e-12):
                continue
            if a != b:
                faults.append(f"{name}: {column} = {mv!r}, GDAL {text!r}")
        for k in my_attrs:
            extra_attributes[(t["layer"], k)] = extra_attributes.get((t["layer"], k), 0) + 1
        problem = compare_geometry(key, m, t)
        if problem:
            faults.append(f"{name}: {problem}")
    print(f"{stem}: {len(mine)} features from s57-dump, {len(theirs)} from GDAL, "
          f"{values} attribute values compared")
    for (layer, attr), n in sorted(extra_attributes.items()):
        print(f"deliberate: {attr} kept on {n} {layer} features (not in GDAL's catalogue for the class)")
    for k in sorted((k for k in used if k[1] is not None), key=str):
        print(f"deliberate: {k[0]} {classes.get(k[1], k[1])} {k[2]}: {KNOWN[k]}")
    return faults


def with_update_gap(cell, tmp):
    """A copy of the cell with its update .002 taken away and .003 kept, or None when it has no
    .003: GDAL applies the updates up to the gap and stops there, and so must the reader."""
    base = cell[:-4]
    if not (os.path.exists(base + ".002") and os.path.exists(base + ".003")):
        return None
    import shutil
    stem = os.path.basename(base)
    for ext in (".000", ".001", ".003"):
        shutil.copy(base + ext, os.path.join(tmp, stem + ext))
    return os.path.join(tmp, stem + ".000")


def main():
    tools, cells = sys.argv[1], sys.argv[2:]
    attrs, classes = read_catalogue()
    faults = []
    for cell in cells:
        faults += [f"{os.path.basename(cell)}: {f}" for f in compare_cell(tools, cell, attrs, classes)]
    gaps = 0
    for cell in cells:
        with tempfile.TemporaryDirectory() as tmp:
            gap = with_update_gap(cell, tmp)
            if gap:
                gaps += 1
                faults += [f"{os.path.basename(cell)} without .002: {f}" for f in compare_cell(tools, gap, attrs, classes)]
    if not gaps:
        faults.append("no cell with updates .002 and .003 to check a gap in the updates with")
    print(f"deliberate: {STATS['rings turned']} of {STATS['rings']} rings run the other way round in GDAL "
          "(the reader keeps the cell's own winding)")
    if STATS["failed assemblies"]:
        print(f"deliberate: {STATS['failed assemblies']} areas whose boundary GDAL could not close "
              "(the reader closes the gap straight across)")
    for f in faults[:50]:
        print("FAULT", f)
    if faults:
        print(f"{len(faults)} differences")
        return 1
    print(f"{len(cells)} cells agree with GDAL, and {gaps} copy with a gap in its updates")
    return 0


if __name__ == "__main__":
    sys.exit(main())
