/*
 * Writes and reads two byte formats that share the same varint, zigzag and length-prefix helpers.
 * The blob side runs both ways: append_piece_feature lays out properties, shape kind and
 * delta-coded points, and decode_piece_blob reads them in exactly that order, so a change on one
 * side needs its twin on the other. Readers advance a string_view cursor held by reference and
 * return nullopt on bad input. The vector tile side only writes: encode_geometry and encode_value
 * build the inner messages that encode_vector_tile nests by length.
 */
#include "tiles/encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace navorin {

// Seven bits go out per byte, lowest group first, with the high bit set while more follow. 300
// gives 0xac 0x02: 300 & 0x7f is 44, plus 0x80, then 300 >> 7 is 2. Zero still writes one byte.
void append_varint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

std::optional<std::uint64_t> read_varint(std::string_view& c) {
  std::uint64_t v = 0;
  // Ten groups of seven bits cover 64 bits, so a tenth byte with its high bit still set fails.
  // After a failure the cursor stays where reading stopped, not where it began.
  for (int i = 0; i < 10; ++i) {
    if (c.empty()) return std::nullopt;
    auto b = static_cast<std::uint8_t>(c.front());
    c.remove_prefix(1);
    v |= std::uint64_t{b & 0x7fu} << (7 * i);
    if (!(b & 0x80)) return v;
  }
  return std::nullopt;
}

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xe0) == 0xc0) { n = 1; cp = c & 0x1f; }
    else if ((c & 0xf0) == 0xe0) { n = 2; cp = c & 0x0f; }
    else if ((c & 0xf8) == 0xf0) { n = 3; cp = c & 0x07; }
    else return false;
    // i + n is the index of the last continuation byte, so it must lie below the size before s[i +
    // k] is read.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    // Rejects overlong forms, surrogates and code points past 0x10ffff, which the bit patterns
    // alone let through. 0xc0 0x80 gives n = 1 and cp = 0, below 0x80, so it fails.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10ffff ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    i += n + 1;
  }
  return true;
}

namespace {

void append_double(std::string& out, double v) {
  auto bits = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

std::optional<double> read_double(std::string_view& c) {
  if (c.size() < 8) return std::nullopt;
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= std::uint64_t{static_cast<std::uint8_t>(c[i])} << (8 * i);
  c.remove_prefix(8);
  return std::bit_cast<double>(bits);
}

void append_text(std::string& out, std::string_view s) {
  append_varint(out, s.size());
  out.append(s);
}

// Bounds the memory reserved for a count read from the input. The decoding loops still run to the
// real count and stop when the data runs out.
std::size_t capped(std::uint64_t n, std::size_t cap) { return static_cast<std::size_t>(std::min<std::uint64_t>(n, cap)); }

}  // namespace

std::optional<std::string> read_blob_text(std::string_view& c) {
  auto n = read_varint(c);
  if (!n || *n > c.size()) return std::nullopt;
  std::string_view s = c.substr(0, static_cast<std::size_t>(*n));
  if (!valid_utf8(s)) return std::nullopt;
  c.remove_prefix(s.size());
  return std::string(s);
}

void append_piece_feature(std::string& out, const Properties& props, const TileShape& shape) {
  append_varint(out, props.size());
  for (const auto& [key, value] : props) {
    append_text(out, key);
    switch (value.index()) {
      // The tag equals the variant index, except that a bool is folded into the tag itself, 3 for
      // false and 4 for true, with no value byte after it.
      case 0: out.push_back(0); append_text(out, std::get<0>(value)); break;
      case 1: out.push_back(1); append_double(out, std::get<1>(value)); break;
      case 2: out.push_back(2); append_varint(out, zigzag64(std::get<2>(value))); break;
      default: out.push_back(std::get<3>(value) ? 4 : 3); break;
    }
  }
  out.push_back(static_cast<char>(shape.kind));
  static const std::vector<TilePoint> kNone;
  // A points shape is written with exactly one part. When shape.parts is empty, kNone supplies
  // zero points for it, and parts after the first are not written.
  std::size_t parts = shape.kind == ShapeKind::points ? 1 : shape.parts.size();
  append_varint(out, parts);
  for (std::size_t p = 0; p < parts; ++p) {
    const auto& pts = p < shape.parts.size() ? shape.parts[p] : kNone;
    append_varint(out, pts.size());
    // Deltas restart from (0, 0) in each part and are taken in 64 bits, since the difference of
    // two int32 values can need 33.
    std::int64_t px = 0, py = 0;
    for (const TilePoint& t : pts) {
      append_varint(out, zigzag64(std::int64_t{t.x} - px));
      append_varint(out, zigzag64(std::int64_t{t.y} - py));
      px = t.x;
      py = t.y;
    }
  }
}

std::string encode_piece_blob(const std::vector<PieceFeature>& features) {
  std::string out;
  append_varint(out, features.size());
  for (const PieceFeature& f : features) append_piece_feature(out, f.props, f.shape);
  return out;
}

std::optional<std::vector<PieceFeature>> decode_piece_blob(std::string_view c) {
  if (c.empty()) return std::nullopt;
  auto count = read_varint(c);
  if (!count) return std::nullopt;
  std::vector<PieceFeature> out;
  out.reserve(capped(*count, 65536));
  for (std::uint64_t i = 0; i < *count; ++i) {
    PieceFeature f;
    auto nprops = read_varint(c);
    if (!nprops) return std::nullopt;
    f.props.reserve(capped(*nprops, 64));
    for (std::uint64_t k = 0; k < *nprops; ++k) {
      auto key = read_blob_text(c);
      if (!key || c.empty()) return std::nullopt;
      auto tag = static_cast<std::uint8_t>(c.front());
      c.remove_prefix(1);
      PropertyValue v;
      if (tag == 0) {
        auto s = read_blob_text(c);
        if (!s) return std::nullopt;
        v = std::move(*s);
      } else if (tag == 1) {
        auto d = read_double(c);
        if (!d) return std::nullopt;
        v = *d;
      } else if (tag == 2) {
        auto z = read_varint(c);
        if (!z) return std::nullopt;
        v = unzigzag64(*z);
      } else if (tag == 3 || tag == 4) {
        v = tag == 4;
      } else {
        return std::nullopt;
      }
      f.props.emplace_back(std::move(*key), std::move(v));
    }
    if (c.empty()) return std::nullopt;
    auto kind = static_cast<std::uint8_t>(c.front());
    c.remove_prefix(1);
    if (kind > 2) return std::nullopt;
    f.shape.kind = static_cast<ShapeKind>(kind);
    auto nparts = read_varint(c);
    if (!nparts) return std::nullopt;
    std::vector<std::vector<TilePoint>> parts;
    parts.reserve(capped(*nparts, 65536));
    for (std::uint64_t p = 0; p < *nparts; ++p) {
      auto npts = read_varint(c);
      if (!npts) return std::nullopt;
      std::vector<TilePoint> pts;
      // A point takes at least two bytes, one per delta, so the remaining input limits the count
      // more tightly than the fixed cap.
      pts.reserve(capped(*npts, std::min<std::size_t>(1048576, c.size() / 2 + 1)));
      std::int64_t x = 0, y = 0;
      for (std::uint64_t q = 0; q < *npts; ++q) {
        auto dx = read_varint(c);
        if (!dx) return std::nullopt;
        auto dy = read_varint(c);
        if (!dy) return std::nullopt;
        std::int64_t ddx = unzigzag64(*dx), ddy = unzigzag64(*dy);
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
        // Two int32 values differ by at most hi - lo. Testing the delta before adding keeps the
        // sum far from int64 overflow, and the test after it makes sure the running point fits the
        // casts to int32.
        if (ddx < lo - hi || ddx > hi - lo || ddy < lo - hi || ddy > hi - lo) return std::nullopt;
        x += ddx;
        y += ddy;
        if (x < lo || x > hi || y < lo || y > hi) return std::nullopt;
        pts.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
      }
      parts.push_back(std::move(pts));
    }
    if (f.shape.kind == ShapeKind::points) {
      f.shape.parts.push_back(parts.empty() ? std::vector<TilePoint>{} : std::move(parts[0]));
    } else {
      f.shape.parts = std::move(parts);
    }
    out.push_back(std::move(f));
  }
  return out;
}

// The tag byte is the field number times eight plus wire type 2. It is a single byte, so field
// must not exceed 15.
void write_length_delimited(std::string& out, unsigned field, std::string_view bytes) {
  out.push_back(static_cast<char>(field * 8 + 2));
  append_varint(out, bytes.size());
  out.append(bytes);
}

namespace {

std::uint32_t zigzag32(std::int32_t v) {
  return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}

// Geometry command stream; false when no command was written.
bool encode_geometry(const TileShape& shape, std::vector<std::uint32_t>& cmds) {
  cmds.clear();
  // The cursor carries over from part to part, so the MoveTo of a later part is relative to the
  // last point written, not to the tile origin.
  std::int32_t cx = 0, cy = 0;
  auto point = [&](TilePoint p) {
    cmds.push_back(zigzag32(static_cast<std::int32_t>(static_cast<std::uint32_t>(p.x) - static_cast<std::uint32_t>(cx))));
    cmds.push_back(zigzag32(static_cast<std::int32_t>(static_cast<std::uint32_t>(p.y) - static_cast<std::uint32_t>(cy))));
    cx = p.x;
    cy = p.y;
  };
  if (shape.kind == ShapeKind::points) {
    std::size_t n = shape.parts.empty() ? 0 : shape.parts[0].size();
    if (n == 0) return false;
    cmds.push_back(static_cast<std::uint32_t>(n << 3 | 1));
    for (TilePoint p : shape.parts[0]) point(p);
    return true;
  }
  for (const auto& part : shape.parts) {
    std::size_t n = part.size();
    if (shape.kind == ShapeKind::polygon) {
      // ClosePath stands for the closing point, so a repeated first point is dropped; a ring with
      // fewer than three points left is skipped.
      if (n > 0 && part.front() == part.back()) --n;
      if (n <= 2) continue;
    } else if (n < 2) {
      continue;
    }
    // A command holds its id in the low three bits and its count above them. A closed square has n
    // = 4 here and gives 9 (one MoveTo), 3 << 3 | 2 = 26 (three LineTo) and 15 (one ClosePath).
    cmds.push_back(9);
    point(part[0]);
    cmds.push_back(static_cast<std::uint32_t>((n - 1) << 3 | 2));
    for (std::size_t i = 1; i < n; ++i) point(part[i]);
    if (shape.kind == ShapeKind::polygon) cmds.push_back(15);
  }
  return !cmds.empty();
}

// The leading byte joins field number and wire type: 0x19 is the double in field 3, 0x30 the
// zigzag integer in field 6, 0x38 the bool in field 7. The result also serves as the interning key
// in encode_vector_tile.
std::string encode_value(const PropertyValue& v) {
  std::string out;
  switch (v.index()) {
    case 0: write_length_delimited(out, 1, std::get<0>(v)); break;
    case 1: out.push_back(0x19); append_double(out, std::get<1>(v)); break;
    case 2: out.push_back(0x30); append_varint(out, zigzag64(std::get<2>(v))); break;
    default: out.push_back(0x38); out.push_back(std::get<3>(v) ? 1 : 0); break;
  }
  return out;
}

}  // namespace

std::string encode_vector_tile(const std::vector<TileLayer>& layers) {
  std::string tile, layer, feature, tags, geometry;
  std::vector<std::uint32_t> cmds;
  std::vector<std::string> keys, values;
  std::unordered_map<std::string, std::uint32_t> key_index, value_index;
  for (const TileLayer& l : layers) {
    if (l.features.empty()) continue;
    // The buffers keep their capacity across layers, but the tables must start empty, because tag
    // indices count within one layer.
    layer.clear();
    keys.clear();
    values.clear();
    key_index.clear();
    value_index.clear();
    layer.push_back(0x78);
    append_varint(layer, 2);
    write_length_delimited(layer, 1, l.name);
    std::uint64_t id = 0;
    for (const PieceFeature& f : l.features) {
      // The id also counts features whose geometry is dropped below, so ids in a layer can have
      // gaps.
      ++id;
      tags.clear();
      for (const auto& [k, v] : f.props) {
        auto [ki, knew] = key_index.try_emplace(k, static_cast<std::uint32_t>(keys.size()));
        if (knew) keys.push_back(k);
        std::string enc = encode_value(v);
        // Values are told apart by their encoded bytes, so 0.0 and -0.0, or the double 1 and the
        // integer 1, get separate entries.
        auto [vi, vnew] = value_index.try_emplace(enc, static_cast<std::uint32_t>(values.size()));
        if (vnew) values.push_back(std::move(enc));
        append_varint(tags, ki->second);
        append_varint(tags, vi->second);
      }
      // The feature's keys and values are in the tables by now and stay there when it is dropped.
      // A layer that loses all its features this way is still written.
      if (!encode_geometry(f.shape, cmds)) continue;
      geometry.clear();
      for (std::uint32_t c : cmds) append_varint(geometry, c);
      feature.clear();
      feature.push_back(0x08);
      append_varint(feature, id);
      write_length_delimited(feature, 2, tags);
      feature.push_back(0x18);
      // The tile format keeps type 0 for unknown, so the kinds are shifted by one: points, 0 in
      // the blob, becomes 1.
      append_varint(feature, static_cast<std::uint64_t>(f.shape.kind) + 1);
      write_length_delimited(feature, 4, geometry);
      write_length_delimited(layer, 2, feature);
    }
    for (const std::string& k : keys) write_length_delimited(layer, 3, k);
    for (const std::string& v : values) write_length_delimited(layer, 4, v);
    layer.push_back(0x28);
    append_varint(layer, 4096);
    write_length_delimited(tile, 3, layer);
  }
  return tile;
}

}  // namespace navorin
