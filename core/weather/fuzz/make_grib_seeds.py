"""The seeds of weather_grib_fuzz, written into fuzz/weather_grib_fuzz: small wind messages made
with grib_filter, messages of repeated fields, and the malformed arrangements of sections that
once crashed ecCodes (no section 7, sections swapped or misnumbered, a repeat cut short)."""
import math, os, struct, sys, tempfile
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

# Fields large enough (256 x 256) to be read from their own integers rather than by ecCodes: in
# simple packing at 8 bits, complex packing as ecCodes writes it, and complex packing with
# second-order differences as GFS writes it (made here: ecCodes writes none).
big = [("Ni", 256), ("Nj", 256), ("latitudeOfFirstGridPointInDegrees", 63.75), ("longitudeOfFirstGridPointInDegrees", 0.0),
       ("latitudeOfLastGridPointInDegrees", 0.0), ("longitudeOfLastGridPointInDegrees", 63.75),
       ("iDirectionIncrementInDegrees", 0.25), ("jDirectionIncrementInDegrees", 0.25), ("jScansPositively", 0)]
def make_big(name, number, extra=()):
    vals = [8 * math.sin(k / 97.0 + number) + 2 for k in range(256 * 256)]
    return open(wind_field(os.path.join(tmp, name), number, big, vals, 3, extra, text=lambda x: f"{x:.4f}"), "rb").read()
class Bits:
    def __init__(self): self.n, self.v = 0, 0
    def put(self, x, k): self.v, self.n = (self.v << k) | x, self.n + k
    def octet(self): self.put(0, -self.n % 8)
    def bytes(self): self.octet(); return self.v.to_bytes(self.n // 8, "big")
def second_order(m):
    S = secs(m)
    h = [int.from_bytes(S[-1][5 + 2 * q:7 + 2 * q], "big") for q in range((len(S[-1]) - 5) // 2)]
    d = [0, 0] + [h[q] - 2 * h[q - 1] + h[q - 2] for q in range(2, len(h))]
    least = min(d[2:]); x = [0, 0] + [e - least for e in d[2:]]
    L = 1015; G = [x[g:g + L] for g in range(0, len(x), L)]
    refs = [min(g) for g in G]; widths = [(max(g) - min(g)).bit_length() for g in G]
    rb, wb = max(1, max(refs).bit_length()), max(1, max(widths).bit_length())
    s5 = (struct.pack(">IBIH", 49, 5, len(h), 3) + S[3][11:19] + bytes([rb, 0, 1, 0]) + bytes(8) +
          struct.pack(">IBBIBIB", len(G), 0, wb, L, 1, len(G[-1]), 1) + bytes([2, 3]))
    b = Bits()
    b.put(h[0], 24); b.put(h[1], 24); b.put(least < 0, 1); b.put(abs(least), 23)
    for r in refs: b.put(r, rb)
    b.octet()
    for w in widths: b.put(w, wb)
    b.octet()
    for _ in G: b.put(0, 1)
    b.octet()
    for g, r, w in zip(G, refs, widths):
        for e in g: b.put(e - r, w)
    data = b.bytes()
    return msg(S[:3] + [s5] + S[4:-1] + [struct.pack(">IB", 5 + len(data), 7) + data])
bu16, bv16 = make_big("bu16", 2), make_big("bv16", 3)
seeds["large_simple_8.grib2"] = make_big("bu8", 2, [("bitsPerValue", 8)]) + make_big("bv8", 3, [("bitsPerValue", 8)])
cx = [("packingType", '"grid_complex_spatial_differencing"')]
seeds["large_complex.grib2"] = make_big("bux", 2, cx) + make_big("bvx", 3, cx)
seeds["large_order_2.grib2"] = second_order(bu16) + second_order(bv16)
for name, data in seeds.items():
    open(os.path.join(out, name), "wb").write(data)
print(len(seeds), "seeds", sum(len(d) for d in seeds.values()), "bytes")
