/*
 * Writes a chart set as an MBTiles SQLite file and reads parts of it back. write_mbtiles runs the
 * whole path: create_mbtiles makes a new file with the schema and metadata rows, then a TileWriter
 * opens that file again and keeps one transaction open across the insert_tile calls until
 * commit_tile_writer ends it. The contours that metadata_json puts into the 'json' row come back
 * through read_contours. check_stored_tile unpacks a tile blob and walks its protobuf framing
 * without building features from it.
 */
#include "tiles/mbtiles.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "tiles/features.h"

namespace navorin {

std::string plain_number(double v) {
  if (!std::isfinite(v)) return format_double(v);
  // The longest fixed forms have 309 digits before the point or well over 300 after it, so 400
  // characters leave room for every finite double.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  // Negative zero prints as "-0"; it gets the same text as 0.
  if (s == "-0") s = "0";
  return s;
}

// The text is put together by hand, with layers in id order. Contours {2, 5.5} and scale 20000 end
// it with "navorin":{"contours":[2,5.5],"scale":20000}}.
std::string metadata_json(const std::vector<double>& contours, std::uint32_t scale) {
  std::string j = "{\"vector_layers\":[";
  for (std::uint8_t l = 0; l < kLayerCount; ++l) {
    if (l) j += ',';
    j += "{\"id\":";
    append_json_string(j, layer_name(l));
    j += ",\"fields\":{";
    bool first = true;
    for (const auto& [name, type] : layer_fields(l)) {
      if (!first) j += ',';
      first = false;
      append_json_string(j, name);
      j += ':';
      append_json_string(j, type);
    }
    j += "}}";
  }
  j += "],\"navorin\":{\"contours\":[";
  for (std::size_t i = 0; i < contours.size(); ++i) {
    if (i) j += ',';
    // JSON has no NaN or infinity, so such a contour becomes null, which json_numbers skips on
    // reading: the list then comes back shorter.
    j += std::isfinite(contours[i]) ? plain_number(contours[i]) : "null";
  }
  j += "],\"scale\":" + std::to_string(scale) + "}}";
  return j;
}

namespace {
// Bounds across 180° have west > east; their middle is then on the far side of the world.
double center_longitude(double west, double east) {
  // West 170 and east -160 give (10 + 360) / 2 = 185, which is brought back to -175.
  if (west <= east) return (west + east) / 2;
  double c = (west + east + 360) / 2;
  return c > 180 ? c - 360 : c;
}
}  // namespace

std::vector<MetadataRow> chart_set_metadata(std::string_view name, unsigned minzoom, unsigned maxzoom,
                                            const std::array<double, 4>& b, const std::vector<double>& contours,
                                            std::uint32_t scale) {
  auto join = [](std::initializer_list<double> vs) {
    std::string s;
    for (double v : vs) {
      if (!s.empty()) s += ',';
      s += plain_number(v);
    }
    return s;
  };
  // Bounds go in as west, south, east, north. Latitudes have no wrap, so their middle is a plain
  // average: bounds 170, -20, -160, -10 give the center "-175,-15,14".
  return {{"name", std::string(name)},
          {"format", "pbf"},
          {"type", "overlay"},
          {"minzoom", std::to_string(minzoom)},
          {"maxzoom", std::to_string(maxzoom)},
          {"bounds", join({b[0], b[1], b[2], b[3]})},
          {"center", join({center_longitude(b[0], b[2]), (b[1] + b[3]) / 2, 14})},
          {"attribution", "NOAA ENC (not for navigation)"},
          {"json", metadata_json(contours, scale)}};
}

Result<void> create_mbtiles(const std::string& path, const std::vector<MetadataRow>& rows) {
  std::error_code ec;
  // symlink_status looks at a link itself, so a link whose target is gone still counts as existing
  // and is removed instead of being followed.
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    if (!std::filesystem::remove(path, ec) || ec) return make_error(path + ": " + ec.message());
  }
  // SQLite would take side files left by an earlier database of this name as belonging to the new
  // one. A missing side file is no error here, so ec isn't read.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
  auto db = sqlite::Database::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, sqlite::kChartBusyTimeoutMs);
  if (!db) return db.error();
  if (auto r = db->exec("CREATE TABLE metadata (name TEXT, value TEXT);\n"
                        "         CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);\n"
                        "         CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);");
      !r)
    return r.error();
  if (auto r = db->exec("BEGIN DEFERRED"); !r) return r.error();
  // The rollback's own result is dropped so that the caller gets the error that caused it.
  auto fail = [&](Error e) -> Result<void> {
    (void)db->exec("ROLLBACK");
    return e;
  };
  auto st = db->prepare("INSERT INTO metadata (name, value) VALUES (?1, ?2)");
  if (!st) return fail(st.error());
  for (const MetadataRow& row : rows) {
    st->bind(1, row.name);
    st->bind(2, row.value);
    if (auto r = st->run(); !r) return fail(r.error());
  }
  // A failed COMMIT can leave the transaction open, for instance when the database is busy, or
  // SQLite may have rolled it back already; in_transaction tells which.
  if (auto r = db->exec("COMMIT"); !r) {
    if (db->in_transaction()) (void)db->exec("ROLLBACK");
    return r.error();
  }
  return {};
}

// The file must already exist with its tiles table, since the open flags don't include creation.
// The transaction begun here stays open for all the inserts, which spares a commit per tile.
Result<TileWriter> open_tile_writer(const std::string& path) {
  auto db = sqlite::Database::open(path, SQLITE_OPEN_READWRITE, sqlite::kChartBusyTimeoutMs);
  if (!db) return db.error();
  if (auto r = db->exec("BEGIN"); !r) return r.error();
  auto st = db->prepare("INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)");
  if (!st) return st.error();
  TileWriter w{std::move(*db), std::move(*st)};
  return w;
}

// The unique index on zoom, column and row makes a second tile at the same place fail. y must be
// below 2^z, or the flipped row turns negative.
Result<void> insert_tile(TileWriter& w, std::uint8_t z, std::uint32_t x, std::uint32_t y, std::string_view tile) {
  auto gz = gzip_compress(tile);
  if (!gz) return gz.error();
  // At zoom 3, y = 0 in the north becomes row 7 and y = 7 becomes row 0.
  std::int64_t row = (std::int64_t{1} << z) - 1 - std::int64_t{y};
  w.insert.bind(1, std::int64_t{z});
  w.insert.bind(2, std::int64_t{x});
  w.insert.bind(3, row);
  w.insert.bind_blob(4, *gz);
  return w.insert.run();
}

// Returns the result of the COMMIT, but closes the connection either way, so the writer can't be
// used again after a failure.
Result<void> commit_tile_writer(TileWriter& w) {
  auto r = w.db.exec("COMMIT");
  // The statement goes first because SQLite can't fully close a connection that still has one.
  w.insert = sqlite::Statement();
  w.db.close();
  return r;
}

Result<void> write_mbtiles(const std::string& path, const std::vector<MetadataRow>& rows, const EncodedTiles& tiles) {
  if (auto r = create_mbtiles(path, rows); !r) return r;
  auto w = open_tile_writer(path);
  if (!w) return w.error();
  // An error on the way returns before the commit: the file stays behind with its schema and
  // metadata, without these tiles.
  for (const auto& [key, bytes] : tiles)
    if (auto r = insert_tile(*w, std::get<0>(key), std::get<1>(key), std::get<2>(key), bytes); !r) return r;
  return commit_tile_writer(*w);
}

std::vector<double> json_numbers(const nlohmann::json& array) {
  std::vector<double> out;
  if (!array.is_array()) return out;
  for (const auto& v : array)
    if (v.is_number()) out.push_back(v.get<double>());
  return out;
}

// Every failure gives an empty list, so a caller can't tell an unreadable file from a chart set
// without contours.
std::vector<double> read_contours(const std::string& path) {
  auto db = sqlite::Database::open(path, SQLITE_OPEN_READONLY, sqlite::kChartBusyTimeoutMs);
  if (!db) return {};
  auto st = db->prepare("SELECT value FROM metadata WHERE name = 'json'");
  if (!st) return {};
  auto row = st->step();
  if (!row || !*row || st->column_type(0) == SQLITE_NULL) return {};
  if (json_nested_deeper(st->column_text(0))) return {};
  // With exceptions turned off, bad JSON comes back as a discarded value.
  auto doc = nlohmann::json::parse(st->column_text(0), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return {};
  auto nav = doc.find("navorin");
  if (nav == doc.end() || !nav->is_object()) return {};
  auto c = nav->find("contours");
  if (c == nav->end()) return {};
  return json_numbers(*c);
}

namespace {

// One protobuf field: its number, wire type, and its bytes (length-delimited) or value.
struct PbField {
  std::uint32_t number = 0;
  unsigned wire = 0;
  std::string_view bytes;
  std::uint64_t value = 0;
};

// Reads seven bits per byte, lowest group first, and moves `in` past what it read even on failure.
// Bytes AC 02 give 44 + (2 << 7) = 300. False means that the input ended or that a tenth byte
// still asked for more.
bool pb_varint(std::string_view& in, std::uint64_t& v) {
  v = 0;
  for (unsigned shift = 0; shift < 64 && !in.empty(); shift += 7) {
    const auto b = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    v |= std::uint64_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Calls f with each field of a message; false when a field runs past the end or f refuses one.
template <typename F>
bool pb_fields(std::string_view in, F&& f) {
  while (!in.empty()) {
    std::uint64_t key = 0;
    // A key of 0x1A is 26: field 3, wire type 2. Keys above 32 bits are refused, so the cast of
    // the field number loses nothing.
    if (!pb_varint(in, key) || key >> 32) return false;
    PbField field{static_cast<std::uint32_t>(key >> 3), static_cast<unsigned>(key & 7), {}, 0};
    switch (field.wire) {
      case 0:
        if (!pb_varint(in, field.value)) return false;
        break;
      case 1:
      case 5: {
        const std::size_t n = field.wire == 1 ? 8 : 4;
        if (in.size() < n) return false;
        in.remove_prefix(n);
        break;
      }
      case 2: {
        std::uint64_t n = 0;
        // The length is compared in 64 bits before the bytes are cut, so a huge one can't wrap
        // around.
        if (!pb_varint(in, n) || n > in.size()) return false;
        field.bytes = in.substr(0, n);
        in.remove_prefix(n);
        break;
      }
      default: return false;
    }
    if (field.number == 0 || !f(field)) return false;
  }
  return true;
}

bool pb_packed_varints(std::string_view in) {
  std::uint64_t v = 0;
  while (!in.empty())
    if (!pb_varint(in, v)) return false;
  return true;
}

bool vector_tile_whole(std::string_view tile) {
  return pb_fields(tile, [](const PbField& layer) {
    if (layer.number != 3) return true;  // fields of later versions are skipped, as readers do
    if (layer.wire != 2) return false;
    // Set by the callback below. The walk stops at a name or version it can't accept, so after a
    // whole walk they tell whether each was present.
    bool named = false, versioned = false;
    bool whole = pb_fields(layer.bytes, [&](const PbField& f) {
      switch (f.number) {
        case 1: return named = f.wire == 2;
        // Feature tags (2) and geometry (4) need whole packed varints; tag indexes and drawing
        // commands aren't interpreted.
        case 2:
          return f.wire == 2 && pb_fields(f.bytes, [](const PbField& g) {
                   if (g.number == 2 || g.number == 4) return g.wire == 2 && pb_packed_varints(g.bytes);
                   return true;
                 });
        case 3: return f.wire == 2;
        case 4: return f.wire == 2 && pb_fields(f.bytes, [](const PbField&) { return true; });
        case 15: return versioned = f.wire == 0 && f.value >= 1 && f.value <= 2;
        default: return true;
      }
    });
    return whole && named && versioned;
  });
}

}  // namespace

Result<void> check_stored_tile(std::string_view blob) {
  std::string raw;
  if (blob.size() >= 2 && static_cast<unsigned char>(blob[0]) == 0x1f && static_cast<unsigned char>(blob[1]) == 0x8b) {
    auto unpacked = gunzip(blob);
    if (!unpacked) return make_error("its gzip data are damaged (" + unpacked.message() + ")");
    // `raw` owns the unpacked bytes that `blob` views from here on, so it is declared outside this
    // block.
    raw = std::move(*unpacked);
    blob = raw;
  }
  if (!vector_tile_whole(blob)) return make_error("it isn't a whole vector tile");
  return {};
}

nlohmann::json bounds_json(double w, double s, double e, double n) {
  nlohmann::json a = nlohmann::json::array();
  for (double v : {w, s, e, n}) a.push_back(std::isfinite(v) ? nlohmann::json(v) : nlohmann::json());
  return a;
}

}  // namespace navorin
