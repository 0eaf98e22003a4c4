// Hand-made vector tiles and MBTiles files for tests: a tiny protocol-buffer writer.
#pragma once

#include <sqlite3.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace navorin::maplibre::testing {

// Writes seven bits per byte, lowest first, with the top bit set on all but the last. 300 becomes
// 0xAC 0x02: the low bits 0x2C plus 0x80, then 300 >> 7 = 2.
inline std::string varint(uint64_t v) {
  std::string out;
  while (v >= 0x80) {
    out += char((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += char(v);
  return out;
}
// The key is the field number shifted by three, with wire type 0 in the low bits: field 3 with
// value 2 gives 0x18 0x02.
inline std::string field_varint(int field, uint64_t v) { return varint(uint64_t(field) << 3) + varint(v); }
// Wire type 2 puts the length before the bytes, which serves strings, nested messages and packed
// lists alike.
inline std::string field_bytes(int field, const std::string& b) { return varint((uint64_t(field) << 3) | 2) + varint(b.size()) + b; }
inline std::string packed(const std::vector<uint32_t>& v) {
  std::string out;
  for (uint32_t x : v) out += varint(x);
  return out;
}
// The id takes the low three bits and the repeat count the rest: command(2, 2) is 2 | 16 = 18.
inline uint32_t command(uint32_t id, uint32_t count) { return (id & 7) | (count << 3); }
// Zigzag coding keeps small negative steps short: 1 becomes 2, -1 becomes 1 and -3 becomes 5.
inline uint32_t zz(int32_t n) { return uint32_t((n << 1) ^ (n >> 31)); }

struct MvtFeature {
  int type;  // 1 point, 2 line, 3 polygon
  std::vector<std::vector<std::pair<int, int>>> parts;
  std::vector<std::pair<std::string, std::string>> tags;  // string values
};

inline std::string mvt_layer(const std::string& name, const std::vector<MvtFeature>& features, int extent = 4096) {
  std::vector<std::string> keys, values;
  // Gives a string's position in the list and appends it if new, so features that share a key or
  // value refer to one entry.
  auto index = [](std::vector<std::string>& list, const std::string& s) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == s) return uint32_t(i);
    list.push_back(s);
    return uint32_t(list.size() - 1);
  };
  std::string body = field_varint(15, 2) + field_bytes(1, name);
  for (const auto& f : features) {
    std::vector<uint32_t> tags, geom;
    for (const auto& [k, v] : f.tags) {
      tags.push_back(index(keys, k));
      tags.push_back(index(values, v));
    }
    // Coordinates are written as steps from the previous point. The cursor runs on from part to
    // part and starts at 0,0 again for each feature.
    int cx = 0, cy = 0;
    for (const auto& part : f.parts) {
      for (size_t i = 0; i < part.size(); ++i) {
        // The line (2,2), (2,10), (10,10) becomes 9 4 4 18 0 16 16 0: one move, then one command
        // for the two remaining points.
        if (i == 0) geom.push_back(command(1, 1));
        else if (i == 1) geom.push_back(command(2, uint32_t(part.size() - 1)));
        geom.push_back(zz(part[i].first - cx));
        geom.push_back(zz(part[i].second - cy));
        cx = part[i].first;
        cy = part[i].second;
      }
      // Closing a ring leaves the cursor at its last point, so a part should not repeat its first
      // point at the end.
      if (f.type == 3) geom.push_back(command(7, 1));
    }
    body += field_bytes(2, field_varint(3, uint64_t(f.type)) + field_bytes(2, packed(tags)) + field_bytes(4, packed(geom)));
  }
  // The lists are complete only once all features are encoded, so they follow them.
  for (const auto& k : keys) body += field_bytes(3, k);
  for (const auto& v : values) body += field_bytes(4, field_bytes(1, v));
  body += field_varint(5, uint64_t(extent));
  return field_bytes(3, body);
}

inline std::string gzip(const std::string& in) {
  z_stream zs{};
  // 31 is the largest window, 15, plus 16, which asks zlib for a gzip header and trailer.
  deflateInit2(&zs, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  // Room for the worst case lets a single deflate() call finish the stream.
  std::string out(deflateBound(&zs, uLong(in.size())) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = uInt(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

struct MbtilesTile {
  int z, x, y;  // XYZ rows; stored as TMS rows
  std::string data;
};

inline bool write_mbtiles(const std::string& path, const std::vector<MbtilesTile>& tiles, int minzoom, int maxzoom) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db,
               "CREATE TABLE metadata (name TEXT, value TEXT);"
               "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO metadata VALUES (?, ?)", -1, &st, nullptr);
  for (auto [k, v] : {std::pair<std::string, std::string>{"minzoom", std::to_string(minzoom)},
                      {"maxzoom", std::to_string(maxzoom)}, {"format", "pbf"}, {"name", "test"}}) {
    sqlite3_bind_text(st, 1, k.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, v.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &st, nullptr);
  for (const auto& t : tiles) {
    sqlite3_bind_int(st, 1, t.z);
    sqlite3_bind_int(st, 2, t.x);
    // TMS counts rows from the south: at zoom 2, row 0 is stored as 4 - 1 - 0 = 3.
    sqlite3_bind_int(st, 3, (1 << t.z) - 1 - t.y);
    sqlite3_bind_blob(st, 4, t.data.data(), int(t.data.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  // sqlite3_close() refuses while statements are open, so both are finalised before it.
  sqlite3_finalize(st);
  return sqlite3_close(db) == SQLITE_OK;
}

}  // namespace navorin::maplibre::testing
