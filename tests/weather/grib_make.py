"""GRIB2 10 m wind fields made with ecCodes' grib_filter from its GRIB2 sample, and their points
as grib_get_data reads them: the reference side of the GRIB tests."""
import os
import subprocess

SAMPLE = "/usr/share/eccodes/samples/GRIB2.tmpl"


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"), **kw)


def regular_geometry(lat0, lon0, d, ni, nj):
    """A latitude/longitude grid of ni x nj points d degrees apart, north-west corner first."""
    return [("Ni", ni), ("Nj", nj), ("latitudeOfFirstGridPointInDegrees", lat0),
            ("longitudeOfFirstGridPointInDegrees", lon0 % 360),
            ("latitudeOfLastGridPointInDegrees", lat0 - d * (nj - 1)),
            ("longitudeOfLastGridPointInDegrees", (lon0 + d * (ni - 1)) % 360),
            ("iDirectionIncrementInDegrees", d), ("jDirectionIncrementInDegrees", d), ("jScansPositively", 0)]


def wind_field(out, number, geometry, values, step=3, extra=(), date=20261219, time=600, text=lambda v: f"{v:.6f}"):
    """One 10 m wind component (discipline 0, category 2: 2 is u, 3 is v) written to `out`."""
    lines = ["set discipline=0;", "set parameterCategory=2;", f"set parameterNumber={number};",
             "set typeOfFirstFixedSurface=103;", "set scaleFactorOfFirstFixedSurface=0;",
             "set scaledValueOfFirstFixedSurface=10;", f"set dataDate={date};", f"set dataTime={time};",
             "set indicatorOfUnitOfTimeRange=1;", f"set forecastTime={step};", "set bitsPerValue=16;"]
    lines += [f"set {k}={v};" for k, v in list(geometry) + list(extra)]
    lines.append("set values={" + ",".join(text(v) for v in values) + "};")
    lines.append(f'write "{out}";')
    rules = out + ".rules"
    with open(rules, "w") as f:
        f.write("\n".join(lines) + "\n")
    run(["grib_filter", rules, SAMPLE])
    return out


def reference(path):
    """grib_get_data's points of every field in the file, in order: (lat, lon, value)."""
    rows = run(["grib_get_data", "-L", "%.10f %.10f", "-F", "%.9g", path]).stdout.splitlines()
    return [tuple(float(x) for x in r.split()) for r in rows if r.strip() and not r.startswith("Lat")]
