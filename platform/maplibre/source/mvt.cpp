// A small protocol-buffer reader for vector tiles: every length and index is checked.
#include <zlib.h>

#include <cstring>

#include "maplibre/source/tile_data.h"

namespace navorin::maplibre {

namespace {

// A cursor over bytes it doesn't own: the buffer must outlive the reader and each view that
// bytes() gives out. A false result may leave the cursor in the middle of a field, so callers give
// up at the first one.
class Reader {
 public:
  explicit Reader(std::string_view d) : p_(d.data()), end_(d.data() + d.size()) {}
  bool done() const { return p_ >= end_; }
  // Seven bits a byte, lowest group first, until a byte with a clear top bit: 0x96 0x01 gives 22 +
  // (1 << 7) = 150. The shift limit stops the loop after ten bytes, so an endless run of
  // continuation bytes fails.
  bool varint(uint64_t* out) {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (p_ >= end_) return false;
      uint8_t b = uint8_t(*p_++);
      v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        *out = v;
        return true;
      }
    }
    return false;
  }
  bool bytes(std::string_view* out) {
    uint64_t n;
    // The length is compared with the bytes left, since adding a huge n to p_ first could overflow
    // the pointer.
    if (!varint(&n) || n > uint64_t(end_ - p_)) return false;
    *out = std::string_view(p_, size_t(n));
    p_ += n;
    return true;
  }
  bool fixed(void* out, size_t n) {
    if (size_t(end_ - p_) < n) return false;
    // Copied bytewise because p_ may not be aligned for a float or double.
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }
  // Skips a field of the given wire type.
  bool skip(int wire) {
    uint64_t v;
    std::string_view s;
    switch (wire) {
      case 0: return varint(&v);
      case 1: return fixed(&v, 8);
      case 2: return bytes(&s);
      case 5: return fixed(&v, 4);
      // The other wire types give no length to step over, so reading can't go on.
      default: return false;
    }
  }
  // The low three bits are the wire type and the rest the field number: 0x1a is 26, so field 3,
  // wire type 2.
  bool key(int* field, int* wire) {
    uint64_t k;
    if (!varint(&k)) return false;
    *field = int(k >> 3);
    *wire = int(k & 7);
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

// Maps 0, 1, 2, 3 to 0, -1, 1, -2, so small steps either way stay short; for 3 it computes 1 ^ -1
// = -2.
int64_t zigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

// Appends to out without clearing it, so a list split over several fields of one feature is joined
// in order.
bool packed(std::string_view s, std::vector<uint32_t>* out) {
  Reader r(s);
  while (!r.done()) {
    uint64_t v;
    if (!r.varint(&v)) return false;
    out->push_back(uint32_t(v));
  }
  return true;
}

// Numbers of every width become double, so 5 stored as an integer or as a float gives the same
// Value. If several known fields occur, the last one wins; if none does, the default Value is
// returned.
Result<Value> decode_value(std::string_view s) {
  Reader r(s);
  Value v;
  while (!r.done()) {
    int field, wire;
    if (!r.key(&field, &wire)) return Error{"bad value"};
    uint64_t u;
    std::string_view b;
    if (field == 1 && wire == 2) {
      if (!r.bytes(&b)) return Error{"bad string value"};
      v = Value(std::string(b));
    } else if (field == 2 && wire == 5) {
      float f;
      if (!r.fixed(&f, 4)) return Error{"bad float value"};
      v = Value(double(f));
    } else if (field == 3 && wire == 1) {
      double d;
      if (!r.fixed(&d, 8)) return Error{"bad double value"};
      v = Value(d);
    } else if ((field == 4 || field == 5 || field == 6 || field == 7) && wire == 0) {
      if (!r.varint(&u)) return Error{"bad integer value"};
      // Field 4 holds a plain two's complement number, so a cast restores the sign; field 6 is
      // zigzag coded.
      if (field == 4) v = Value(double(int64_t(u)));
      else if (field == 5) v = Value(double(u));
      else if (field == 6) v = Value(double(zigzag(u)));
      else v = Value(u != 0);
    } else if (!r.skip(wire)) {
      return Error{"bad value field"};
    }
  }
  return v;
}

// Coordinates are steps from the previous point, so x and y carry over from part to part. The
// words 9, 10, 20 read as command 1 with count 1, then steps of 5 and 10: a move to (5, 10).
bool decode_geometry(const std::vector<uint32_t>& cmds, GeomType type, std::vector<std::vector<QPointF>>* out) {
  int64_t x = 0, y = 0;
  size_t i = 0;
  std::vector<QPointF>* current = nullptr;
  while (i < cmds.size()) {
    uint32_t cmd = cmds[i] & 7, count = cmds[i] >> 3;
    ++i;
    if (cmd == 1 || cmd == 2) {
      // Each point takes two words; checking here keeps the reads at i and i + 1 in range. A count
      // of 9 with one word left fails, as 9 > 0.
      if (count > (cmds.size() - i) / 2) return false;
      for (uint32_t k = 0; k < count; ++k) {
        x += zigzag(cmds[i]);
        y += zigzag(cmds[i + 1]);
        i += 2;
        // Each move opens a new line or ring, while the points of a multipoint share one part.
        // current is taken again after each emplace_back, because growth may relocate the parts.
        if (cmd == 1 && (type != GeomType::Point || !current)) {
          out->emplace_back();
          current = &out->back();
        }
        // A line command before the first move has no part to extend.
        if (!current) return false;
        current->emplace_back(double(x), double(y));
      }
    } else if (cmd == 7) {
      // Closing repeats the first point, so a ring of four corners holds five. The cursor stays at
      // the last corner, from which the next move is measured.
      if (current && !current->empty()) current->push_back(current->front());
    } else {
      return false;
    }
  }
  return true;
}

Result<TileLayer> decode_layer(std::string_view s) {
  Reader r(s);
  TileLayer layer;
  std::vector<std::string> keys;
  std::vector<Value> values;
  // Features are only collected at first, as views into s: their tags index keys and values, which
  // may come later in the layer.
  std::vector<std::string_view> features;
  while (!r.done()) {
    int field, wire;
    if (!r.key(&field, &wire)) return Error{"bad layer"};
    std::string_view b;
    uint64_t u;
    if (field == 1 && wire == 2) {
      if (!r.bytes(&b)) return Error{"bad layer name"};
      layer.name = std::string(b);
    } else if (field == 2 && wire == 2) {
      if (!r.bytes(&b)) return Error{"bad feature"};
      features.push_back(b);
    } else if (field == 3 && wire == 2) {
      if (!r.bytes(&b)) return Error{"bad key"};
      keys.emplace_back(b);
    } else if (field == 4 && wire == 2) {
      if (!r.bytes(&b)) return Error{"bad value"};
      auto v = decode_value(b);
      if (!v) return v.error();
      values.push_back(*v);
    } else if (field == 5 && wire == 0) {
      if (!r.varint(&u) || u == 0 || u > (1u << 20)) return Error{"bad extent"};
      layer.extent = double(u);
    } else if (!r.skip(wire)) {
      return Error{"bad layer field"};
    }
  }
  for (std::string_view fs : features) {
    Reader f(fs);
    TileFeature feature;
    std::vector<uint32_t> tags, geometry;
    while (!f.done()) {
      int field, wire;
      if (!f.key(&field, &wire)) return Error{"bad feature field"};
      std::string_view b;
      uint64_t u;
      if (field == 2 && wire == 2) {
        if (!f.bytes(&b) || !packed(b, &tags)) return Error{"bad feature tags"};
      } else if (field == 3 && wire == 0) {
        if (!f.varint(&u)) return Error{"bad feature type"};
        // Types above 3 are treated as Unknown, so such a feature is dropped below and doesn't
        // spoil the tile.
        feature.type = u <= 3 ? GeomType(u) : GeomType::Unknown;
      } else if (field == 4 && wire == 2) {
        if (!f.bytes(&b) || !packed(b, &geometry)) return Error{"bad feature geometry"};
      } else if (!f.skip(wire)) {
        return Error{"bad feature field"};
      }
    }
    if (tags.size() % 2) return Error{"odd number of feature tags"};
    // Tags are pairs of key index and value index: 0, 2 means keys[0] with values[2].
    for (size_t i = 0; i < tags.size(); i += 2) {
      if (tags[i] >= keys.size() || tags[i + 1] >= values.size()) return Error{"feature tag out of range"};
      feature.properties.emplace_back(keys[tags[i]], values[tags[i + 1]]);
    }
    // Skipped only after its tags are checked, so a bad index fails the layer even here.
    if (feature.type == GeomType::Unknown) continue;
    if (!decode_geometry(geometry, feature.type, &feature.geometry)) return Error{"bad geometry commands"};
    layer.features.push_back(std::move(feature));
  }
  return layer;
}

}  // namespace

// All or nothing: one bad layer refuses the whole tile, so a caller never gets part of one. Empty
// input gives a tile without layers.
Result<TileData> decode_mvt(std::string_view bytes) {
  Reader r(bytes);
  TileData tile;
  while (!r.done()) {
    int field, wire;
    if (!r.key(&field, &wire)) return Error{"the vector tile is malformed"};
    if (field == 3 && wire == 2) {
      std::string_view b;
      if (!r.bytes(&b)) return Error{"the vector tile is malformed"};
      auto layer = decode_layer(b);
      if (!layer) return Error{"the vector tile is malformed: " + layer.message()};
      tile.layers.push_back(std::move(*layer));
    } else if (!r.skip(wire)) {
      return Error{"the vector tile is malformed"};
    }
  }
  return tile;
}

bool is_gzip(std::string_view b) { return b.size() >= 2 && uint8_t(b[0]) == 0x1f && uint8_t(b[1]) == 0x8b; }


}  // namespace navorin::maplibre
