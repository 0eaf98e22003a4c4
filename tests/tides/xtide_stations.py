#!/usr/bin/python3
"""Our predictions (navorin-tools tide-predict) against xtide-data's own constants (read with
libtcd by tides_xtide_reference --predict), over 2026, at a table of stations of every kind:
harmonic tide stations with semidiurnal, mixed and diurnal tides, subordinate tide stations
(height ratios and fixed height offsets), harmonic current stations on both coasts, and
subordinate current stations.

The two sides share no number: our tables come from the NOAA constants of @neaps/tide-database,
converted by our own tools; xtide-data holds its own harmonic constants and offsets (NOAA's of
2019), its own arguments and node factors, and its own time meridians for currents.
Most stations carry the same NOAA analysis in both ("same"): there the two predictions differ
only by the rounding of the published constants (a few millimetres), and the tolerances are
tight enough that one wrong constituent fails (a main term's phase 5 degrees off moves heights
by 9 % of its amplitude, its amplitude 5 % off by 5 %):
- heights about their means (the tables keep different datums): rms 1 cm and worst 3 cm, or
  0.5 % and 1.5 % of the station's range where that is larger; current speeds rms 0.02 kn,
  worst 0.06 kn;
- highs and lows, slacks and strongest flows: each within the time that a height (speed)
  difference of the rms tolerance moves it at that event, from xtide-data's own curvature at a
  high or low and slope at a slack (at least 2 minutes, at most an hour: a flat high or a weak
  slack moves most), and event heights within the worst height tolerance.
A few main ports were analysed again by NOAA since 2019 ("newer", Seattle and Boston: their
constants differ by 1-3 cm per main term): there the tolerances are those of two analyses,
rms 3 cm and worst 12 cm (or 2 % and 6 % of the range), event times judged by those 3 cm.
Small events (within 5 cm or 0.1 kn of a neighbour) that one side keeps and the other does
not are left out of the matching. Puget Sound's current stations are not in the table: their
constants in xtide-data are not NOAA's of today (speeds differ by 0.1 to 0.5 knots rms).
usage: xtide_stations.py NAVORIN_TOOLS XTIDE_REFERENCE HARMONICS_FILE
"""
import json
import math
import os
import subprocess
import sys

FROM = 1767225600   # 2026-01-01 00:00 UTC
TO = 1798761600 - 1
STEP = 600

# id, agreement class, what it stands for
STATIONS = [
    ("8447173", "same", "harmonic tide, semidiurnal (Cape Cod Canal)"),
    ("8723170", "same", "harmonic tide, semidiurnal with a small range (Miami Harbor Entrance)"),
    ("9414290", "same", "harmonic tide, mixed (San Francisco)"),
    ("1612340", "same", "harmonic tide, mixed with a small range (Honolulu)"),
    ("9751774", "same", "harmonic tide, mixed (Botany Bay, Virgin Islands)"),
    ("8760668", "same", "harmonic tide, diurnal (Grand Pass, Louisiana)"),
    ("8735181", "same", "harmonic tide, diurnal (Dauphin Island)"),
    ("9465261", "same", "harmonic tide, mixed with a 10 m range (Nushagak Bay)"),
    ("9447130", "newer", "harmonic tide, mixed (Seattle)"),
    ("8443970", "newer", "harmonic tide, semidiurnal (Boston)"),
    ("1610367", "same", "subordinate tide, height ratios (Nonopapa, from Honolulu)"),
    ("1611401", "same", "subordinate tide, height ratios (Waimea Bay, from Nawiliwili)"),
    ("1613077", "same", "subordinate tide, fixed height offsets (Kamalo Harbor, from Honolulu)"),
    ("ACT1616", "same", "harmonic current, east coast (Pollock Rip Channel)"),
    ("ACT6651", "same", "harmonic current, east coast (Charleston Harbor)"),
    ("PCT0031", "same", "harmonic current, west coast (San Diego Bay Entrance)"),
    ("PCT1291", "same", "harmonic current, west coast (Grays Harbor Entrance)"),
    ("ACT1591", "same", "subordinate current (Old Man Shoal, from Pollock Rip)"),
    ("PCT0041", "same", "subordinate current (Ballast Point, from San Diego Bay Entrance)"),
]


def run(argv, env=None):
    return json.loads(subprocess.run(argv, check=True, stdout=subprocess.PIPE, env=env, timeout=300).stdout)


def about_mean(values):
    m = sum(values) / len(values)
    return [v - m for v in values]


def small(events, i, size):
    """An event within `size` of a neighbour: a wiggle that analyses may keep or not."""
    v = events[i][1]
    return any(0 <= j < len(events) and abs(events[j][1] - v) < size for j in (i - 1, i + 1))


def allowed(event, eps):
    """How far in time a height (speed) difference eps moves the event: from the curve's
    curvature at a high or low, its slope at a slack; at least 2 minutes, at most an hour."""
    t, v, kind, sharp = event
    if sharp == 0:
        return 3600.0
    dt = eps / abs(sharp) if kind.startswith("slack") else math.sqrt(2 * eps / abs(sharp))
    return min(3600.0, max(120.0, dt))


def match(label, theirs, mine, eps, height_tol, size, failures):
    """Pairs every event of each side with the nearest of the same kind on the other: their
    times must agree within what a difference of eps in height allows at that event."""
    dts, dvs, bad = [], [], 0
    kinds = {e[2] for e in theirs}
    # Heights of events about the mean of each kind (the datums differ).
    def means(events):
        out = {}
        for k in kinds:
            vs = [e[1] for e in events if e[2] == k]
            out[k] = sum(vs) / len(vs) if vs else 0.0
        return out
    mt, mm = means(theirs), means(mine)
    def nearest(t, k, events):
        best = None
        for e in events:
            if e[2] == k and abs(e[0] - t) < 7200 and (best is None or abs(e[0] - t) < abs(best[0] - t)):
                best = e
        return best
    inside = lambda t: FROM + 43200 < t < TO - 43200
    for i, e in enumerate(theirs):
        best = nearest(e[0], e[2], mine)
        limit = allowed(e, eps)
        if best is None or abs(best[0] - e[0]) > limit:
            if not small(theirs, i, size) and inside(e[0]):
                bad += 1
                if bad <= 3:
                    failures.append(f"{label}: xtide-data's {e[2]} at {e[0]:.0f} has none of ours within "
                                    f"{limit / 60:.1f} min" + (f" (nearest {(best[0] - e[0]) / 60:.1f} min)" if best else ""))
            continue
        dts.append(abs(best[0] - e[0]))
        if not e[2].startswith("slack"):
            dvs.append(abs((best[1] - mm[e[2]]) - (e[1] - mt[e[2]])) if kinds <= {"high", "low"} else abs(best[1] - e[1]))
    for i, e in enumerate(mine):
        ref = nearest(e[0], e[2], theirs)
        if (ref is None or abs(ref[0] - e[0]) > allowed(ref, eps)) and not small(mine, i, size) and inside(e[0]):
            bad += 1
            if bad <= 6:
                failures.append(f"{label}: our {e[2]} at {e[0]:.0f} is not in xtide-data's prediction")
    if not dts:
        failures.append(f"{label}: no events matched")
        return "no events"
    dts.sort()
    worst_dv = max(dvs) if dvs else 0.0
    if worst_dv > height_tol:
        failures.append(f"{label}: event heights differ by up to {worst_dv:.3f}")
    return (f"{len(dts)} events, half within {dts[len(dts) // 2] / 60:.1f} min, 90 % within "
            f"{dts[int(0.9 * (len(dts) - 1))] / 60:.1f} min, worst {dts[-1] / 60:.1f} min, heights {worst_dv:.3f}")


def main():
    tools, xtide = sys.argv[1], sys.argv[2]
    env = dict(os.environ, NAVORIN_XTIDE_HARMONICS=sys.argv[3])
    failures, rows = [], []
    for sid, agreement, what in STATIONS:
        ref = run([xtide, "--predict", sid, str(FROM), str(TO), str(STEP)], env)
        kind = ref["kind"]
        mine = run([tools, "tide-predict", kind, sid, str(FROM), str(TO), str(STEP)])
        label = f"{sid} {what}"
        values = mine["heights" if kind == "tide" else "speeds"]
        current = kind == "current"
        if current:
            mine_events = [(t, v, k, 0) for t, v, k in mine["events"]]
        else:
            mine_events = [(t, v, "high" if high else "low", 0) for t, v, high in mine["events"]]
        their_events = [tuple(e) for e in ref["events"]]
        # The station's range (strongest flow) from xtide-data's side, so a fault of ours cannot widen it.
        levels = [v for _, v in ref["values"]] if "values" in ref else [e[1] for e in ref["events"]]
        span = max(levels) - min(levels)
        if current:
            rms_tol, worst_tol, size = 0.02, 0.06, 0.1
        elif agreement == "same":
            rms_tol, worst_tol, size = max(0.01, 0.005 * span), max(0.03, 0.015 * span), 0.05
        else:
            rms_tol, worst_tol, size = max(0.03, 0.02 * span), max(0.12, 0.06 * span), 0.05
        row = f"{label}: {ref['record']}"
        if "values" in ref:
            theirs = ref["values"]
            if len(theirs) != len(values) or any(abs(a[0] - b[0]) > 0.5 for a, b in zip(theirs, values)):
                failures.append(f"{label}: the two sides' times are out of step")
                continue
            a = [v for _, v in values]
            b = [v for _, v in theirs]
            if not current:
                a, b = about_mean(a), about_mean(b)
            d = [x - y for x, y in zip(a, b)]
            worst = max(abs(x) for x in d)
            rms = math.sqrt(sum(x * x for x in d) / len(d))
            row += f", {'speeds' if current else 'heights'} rms {rms:.3f} worst {worst:.3f} (range {span:.2f})"
            if rms > rms_tol or worst > worst_tol:
                failures.append(f"{label}: {'speeds' if current else 'heights'} differ, rms {rms:.3f} "
                                f"(allowed {rms_tol:.3f}), worst {worst:.3f} (allowed {worst_tol:.3f})")
        row += ", " + match(label, their_events, mine_events, rms_tol, worst_tol, size, failures)
        rows.append(row)
    for r in rows:
        print(r)
    kinds = {(sid[0].isdigit(), "subordinate" in what) for sid, _, what in STATIONS}
    if len(STATIONS) < 10 or len(kinds) < 4:
        failures.append("the table must hold at least ten stations of every kind")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
