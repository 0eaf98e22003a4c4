"""The seeds of weather_grib_fuzz, written into fuzz/weather_grib_fuzz: small wind messages made
with grib_filter, messages of repeated fields, and the malformed arrangements of sections that
once crashed ecCodes (no section 7, sections swapped or misnumbered, a repeat cut short)."""
import os, struct, sys, tempfile
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "weather"))
from grib_make import wind_field
out = os.path.join(HERE, "weather_grib_fuzz")
geo = [("Ni", 4), ("Nj", 3), ("latitudeOfFirstGridPointInDegrees", 60.0), ("longitudeOfFirstGridPointInDegrees", 0.0),
       ("latitudeOfLastGridPointInDegrees", 59.0), ("longitudeOfLastGridPointInDegrees", 1.5),
       ("iDirectionIncrementInDegrees", 0.5), ("jDirectionIncrementInDegrees", 0.5), ("jScansPositively", 0)]
lam = [("gridDefinitionTemplateNumber", 30), ("shapeOfTheEarth", 6), ("Nx", 4), ("Ny", 3),
       ("latitudeOfFirstGridPoint", 21138000), ("longitudeOfFirstGridPoint", 237280000), ("LaD", 25000000),
       ("LoV", 265000000), ("Latin1", 25000000), ("Latin2", 25000000), ("Dx", 3000000), ("Dy", 3000000),
       ("scanningMode", 64), ("resolutionAndComponentFlags", 8)]
tmp = tempfile.mkdtemp()
def make(name, number, g, extra=()):
    return open(wind_field(os.path.join(tmp, name), number, g, [float(k) for k in range(12)], 3, extra), "rb").read()
u, v = make("u", 2, geo), make("v", 3, geo)
lu, lv = make("lu", 2, lam), make("lv", 3, lam)
bu = make("bu", 2, geo, [("bitmapPresent", 1), ("missingValue", 9999)])
def secs(m):
    total = struct.unpack(">Q", m[8:16])[0]; pos = 16; s = []
    while pos < total - 4:
        l = struct.unpack(">I", m[pos:pos + 4])[0]; s.append(m[pos:pos + l]); pos += l
    return s
def msg(parts):
    body = b"".join(parts)
    return b"GRIB\0\0\0\x02" + struct.pack(">Q", 16 + len(body) + 4) + body + b"7777"
S, V = secs(u), secs(v)
renum = lambda s, n: s[:4] + bytes([n]) + s[5:]
local = b"\0\0\0\x05\x02"
seeds = {
    "uv.grib2": u + v,
    "lambert_uv.grib2": lu + lv,
    "bitmap.grib2": bu + v,
    "repeat_4_7.grib2": msg(S + V[2:]),
    "repeat_3_7.grib2": msg(S + V[1:]),
    "repeat_2_7.grib2": msg(S + [local] + V[1:]),
    "no_section_6.grib2": msg(S[:4] + [S[5]]),
    "no_section_7.grib2": msg(S[:5]) + v,
    "sections_swapped.grib2": msg([S[0], S[2], S[1]] + S[3:]) + v,
    "seven_numbered_8.grib2": msg(S[:5] + [renum(S[5], 8)]) + v,
    "repeat_without_7.grib2": msg(S + V[2:5]),
    "repeat_from_5.grib2": msg(S + V[3:]),
    "bitmap_254_first.grib2": msg(S[:4] + [b"\0\0\0\x06\x06\xfe", S[5]]),
}
for name, data in seeds.items():
    open(os.path.join(out, name), "wb").write(data)
print(len(seeds), "seeds", sum(len(d) for d in seeds.values()), "bytes")
