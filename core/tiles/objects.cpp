/*
 * Builds and queries an index of chart objects: SQLite tables for charts, features and objects,
 * with an R*Tree over their boxes. Writing goes from open_object_index through
 * prepare_cell_objects and write_cell_objects for each cell to finish_object_index, all in one
 * transaction. The tree is packed by hand: leaves are written with each cell and their boxes
 * collect in the writer's `leaves`, while the upper levels and the root wait for the finish. The
 * queries open the file read-only and narrow by box first; features_near and depth_area_at then
 * test the decoded geometry, which objects_in_box doesn't.
 */
#include "tiles/objects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "tiles/convert.h"
#include "tiles/encoding.h"

namespace navorin {

namespace {

using geodesy::flat_moved;
using geodesy::flat_offset_m;
constexpr std::size_t kBoxCellBytes = 8 + 4 * 4;  // an id and four 32-bit floats

// Degrees in whole steps of 1e-7, about a centimetre of latitude: -122.4194155 becomes
// -1224194155.
std::int64_t fixed7(double v) { return static_cast<std::int64_t>(std::round(v * 1e7)); }

// The cases are the positions of the alternatives in PropertyValue, so a change of their order
// there must be followed here.
std::string json_text_of(const PropertyValue& v) {
  switch (v.index()) {
    case 0: return json_string(std::get<0>(v));
    case 1: return json_number(std::get<1>(v));
    case 2: return std::to_string(std::get<2>(v));
    default: return std::get<3>(v) ? "true" : "false";
  }
}

// Values must already be JSON text, while keys are quoted here. The map sorts the keys, so equal
// members give equal text.
std::string object_text(const std::map<std::string, std::string>& members) {
  std::string out = "{";
  for (const auto& [k, v] : members) {
    if (out.size() > 1) out += ',';
    append_json_string(out, k);
    out += ':';
    out += v;
  }
  out += '}';
  return out;
}

// Text that isn't a JSON object becomes an empty one, so callers can search the result without a
// test and a bad props or attrs text doesn't fail a whole query.
nlohmann::json parse_object(std::string_view text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return nlohmann::json::object();
  return j;
}

std::optional<double> number_of_text(const nlohmann::json& obj, const std::string& key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  std::string_view t = trim_white_space(it->get_ref<const std::string&>());
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  return parse_double(t);
}

}  // namespace

// Code 130 is filed under "#130".
std::string unknown_attribute_key(std::uint16_t code) { return "#" + std::to_string(code); }

std::string props_json(const Properties& props) {
  std::map<std::string, std::string> m;
  for (const auto& [k, v] : props) m[k] = json_text_of(v);
  return object_text(m);
}

std::string attrs_json(const ChartFeature& f) {
  std::map<std::string, std::string> m;
  for (const auto& [k, v] : f.attributes) m[k] = json_string(v);
  for (const auto& [code, v] : f.other_attributes) m[unknown_attribute_key(code)] = json_string(v);
  return object_text(m);
}

// Each part is its point count followed by the steps from point to point, as zigzag varints. The
// previous position carries over from one part to the next, and decode_object_geometry relies on
// that. After (1, 2), a point at (1.0000003, 2) costs the steps 3 and 0, written as 6 and 0. Steps
// are taken between rounded values, so rounding errors don't add up.
std::string encode_object_geometry(const GeoParts& parts) {
  std::string out;
  std::int64_t px = 0, py = 0;
  for (const GeoPart& part : parts) {
    append_varint(out, part.size());
    for (const GeoPoint& p : part) {
      std::int64_t x = fixed7(p.x), y = fixed7(p.y);
      append_varint(out, zigzag64(x - px));
      append_varint(out, zigzag64(y - py));
      px = x;
      py = y;
    }
  }
  return out;
}

// On cut-off input the whole parts read so far are returned and the unfinished one is dropped,
// without an error.
GeoParts decode_object_geometry(std::string_view c) {
  GeoParts out;
  std::int64_t x = 0, y = 0;
  while (!c.empty()) {
    auto n = read_varint(c);
    if (!n) break;
    GeoPart part;
    // A point takes at least two bytes, so the bytes left limit what a wrong count can reserve.
    part.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*n, c.size() / 2)));
    bool complete = true;
    for (std::uint64_t i = 0; i < *n; ++i) {
      auto dx = read_varint(c);
      // The second read is skipped after a failed first one, so a missing half of a pair ends the
      // part.
      auto dy = dx ? read_varint(c) : std::nullopt;
      if (!dx || !dy) {
        complete = false;
        break;
      }
      x += unzigzag64(*dx);
      y += unzigzag64(*dy);
      part.push_back({static_cast<double>(x) / 1e7, static_cast<double>(y) / 1e7});
    }
    if (!complete) break;
    out.push_back(std::move(part));
  }
  return out;
}

GeoParts simplify_parts_in_metres(const GeoParts& parts, GeoPoint o, bool polygon) {
  // One longitude scale, taken at the origin's latitude, serves the way into metres and the way
  // back; two different ones would shift the shape. The geodesy calls take latitude first, while a
  // GeoPoint has longitude in x.
  const double c = geodesy::lon_scale_held(o.y);
  GeoParts out;
  out.reserve(parts.size());
  for (const GeoPart& part : parts) {
    GeoPart local;
    local.reserve(part.size());
    for (const GeoPoint& p : part) {
      auto [east, north] = flat_offset_m(o.y, o.x, p.y, p.x, c);
      local.push_back({east, north});
    }
    GeoPart s = polygon ? simplify_ring(local, 2.0) : simplify_line(local, 2.0);
    // A closed ring needs four points to enclose an area, so a small ring that simplifies to less
    // keeps its original points.
    if (polygon && s.size() <= 3) {
      out.push_back(part);
      continue;
    }
    GeoPart back;
    back.reserve(s.size());
    for (const GeoPoint& p : s) {
      auto at = flat_moved(o.y, o.x, p.x, p.y, c);
      back.push_back({at.lon, at.lat});
    }
    out.push_back(std::move(back));
  }
  return out;
}

// The tables are created without IF NOT EXISTS, so a database that already has them is refused.
// The BEGIN at the end of the script stays open until finish_object_index. NOMUTEX means that two
// threads must not use this connection at the same time.
Result<ObjectIndexWriter> open_object_index(const std::string& path, std::uint8_t top_zoom) {
  auto db = sqlite::Database::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   sqlite::kChartBusyTimeoutMs);
  if (!db) return db.error();
  if (auto r = db->exec(
          "CREATE TABLE object_charts (id INTEGER PRIMARY KEY, name TEXT, edition INTEGER, update_no INTEGER, "
          "update_date TEXT, issue_date TEXT, scale INTEGER, vertical_datum INTEGER, sounding_datum INTEGER);"
          "CREATE TABLE object_features (id INTEGER PRIMARY KEY, chart INTEGER, class TEXT, attrs TEXT);"
          "CREATE TABLE objects (id INTEGER PRIMARY KEY, feature INTEGER, layer TEXT, props TEXT, shape INTEGER, "
          "minzoom REAL, maxzoom REAL, geom BLOB, datum INTEGER);"
          "CREATE VIRTUAL TABLE objects_box USING rtree(id, west, east, south, north);"
          "BEGIN;");
      !r)
    return r.error();
  ObjectIndexWriter w;
  w.db = std::move(*db);
  w.top_zoom = top_zoom;
  // Prepares on w.db, so the connection must have been moved into the writer before the first
  // call.
  auto prep = [&](sqlite::Statement& s, const char* text) -> Result<void> {
    auto p = w.db.prepare(text);
    if (!p) return p.error();
    s = std::move(*p);
    return {};
  };
  if (auto r = prep(w.chart, "INSERT INTO object_charts VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"); !r) return r.error();
  if (auto r = prep(w.feature, "INSERT INTO object_features VALUES (?1, ?2, ?3, ?4)"); !r) return r.error();
  if (auto r = prep(w.object, "INSERT INTO objects VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"); !r) return r.error();
  // These three write straight to the tables in which SQLite keeps an R*Tree: the nodes, the leaf
  // of each row and the parent of each node. They bypass the virtual table, so its consistency
  // rests on the code below.
  if (auto r = prep(w.node, "INSERT INTO objects_box_node VALUES (?1, ?2)"); !r) return r.error();
  if (auto r = prep(w.rowid_node, "INSERT INTO objects_box_rowid VALUES (?1, ?2)"); !r) return r.error();
  if (auto r = prep(w.parent_node, "INSERT INTO objects_box_parent VALUES (?1, ?2)"); !r) return r.error();
  // SQLite sized the nodes when it made the tree: its empty root says how.
  auto root = w.db.prepare("SELECT length(data) FROM objects_box_node WHERE nodeno = 1");
  if (!root) return root.error();
  auto row = root->step();
  if (!row) return row.error();
  if (*row) w.node_bytes = static_cast<std::size_t>(root->column_int(0));
  // Four bytes of header come before the cells: a node of 1228 bytes holds (1228 - 4) / 24 = 51.
  w.node_cells = w.node_bytes > 4 ? (w.node_bytes - 4) / kBoxCellBytes : 0;
  // With one cell per node a level would never get smaller, and the loop in finish_box_tree would
  // not end.
  if (w.node_cells < 2) return make_error("chart object index: unexpected box tree node size");
  return w;
}

namespace {

// SQLite's own rounding of R*Tree bounds to 32-bit floats: lower bounds down, upper bounds up,
// so that the packed tree holds exactly what inserting the rows would have stored.
float box_low(double d) {
  // The cast rounds to the nearest float, which may lie above d. 0.1 becomes 0.1000000015, so it
  // is scaled down by 2^-23 to just below 0.1. A negative value has to grow in size to go down,
  // hence the two factors.
  auto f = static_cast<float>(d);
  if (f > d) f = static_cast<float>(d * (d < 0 ? 1.0 + 1.0 / 8388608.0 : 1.0 - 1.0 / 8388608.0));
  return f;
}
float box_high(double d) {
  // The mirror case: 0.7 casts to 0.699999988 and is raised to just above 0.7.
  auto f = static_cast<float>(d);
  if (f < d) f = static_cast<float>(d * (d < 0 ? 1.0 - 1.0 / 8388608.0 : 1.0 + 1.0 / 8388608.0));
  return f;
}

// Highest byte first: 258 in two bytes gives 01 02.
void put_big_endian(std::string& out, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A node as SQLite's R*Tree keeps it: the tree's depth (read only from the root), the number
// of cells, then each cell's id and box, all big-endian, zero-filled to the node size.
std::string box_node(const std::vector<BoxEntry>& cells, std::size_t bytes, std::uint16_t depth) {
  // The caller must pass no more cells than fit, because the resize at the end would cut off the
  // rest.
  std::string out;
  out.reserve(bytes);
  put_big_endian(out, depth, 2);
  put_big_endian(out, cells.size(), 2);
  for (const BoxEntry& c : cells) {
    put_big_endian(out, static_cast<std::uint64_t>(c.id), 8);
    for (float f : c.box) {
      // Copies the float's bit pattern; a conversion would write its rounded value instead.
      std::uint32_t bits;
      std::memcpy(&bits, &f, 4);
      put_big_endian(out, bits, 4);
    }
  }
  out.resize(bytes, '\0');
  return out;
}

// Needs at least one cell. Boxes here are west, east, south, north, the column order of
// objects_box, unlike the west, south, east, north of a prepared object.
std::array<float, 4> box_around(const std::vector<BoxEntry>& cells) {
  std::array<float, 4> b = cells.front().box;
  for (const BoxEntry& c : cells) {
    b[0] = std::min(b[0], c.box[0]);
    b[1] = std::max(b[1], c.box[1]);
    b[2] = std::min(b[2], c.box[2]);
    b[3] = std::max(b[3], c.box[3]);
  }
  return b;
}

// Sort-tile-recursive packing: slices by longitude, each cut into nodes by latitude, so that
// a node's boxes lie close together.
std::vector<std::vector<BoxEntry>> pack_boxes(std::vector<BoxEntry> entries, std::size_t per_node) {
  std::vector<std::vector<BoxEntry>> nodes;
  if (entries.empty()) return nodes;
  // The sum of both edges is twice the centre, which sorts the same. It is taken in double so that
  // float rounding doesn't create ties.
  auto centre = [](const BoxEntry& e, int axis) { return double{e.box[2 * axis]} + e.box[2 * axis + 1]; };
  auto by = [&](int axis) {
    return [&, axis](const BoxEntry& a, const BoxEntry& b) {
      double ca = centre(a, axis), cb = centre(b, axis);
      // Equal centres fall back to the id, so the same entries pack the same way each time.
      return ca < cb || (ca == cb && a.id < b.id);
    };
  };
  // For 1000 entries at 51 per node, count is 20, slices is 5 and a slice takes 255 entries. That
  // gives three full slices and one of 235, each cut into 5 nodes.
  const std::size_t count = (entries.size() + per_node - 1) / per_node;
  const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(count))));
  const std::size_t per_slice = slices * per_node;
  std::sort(entries.begin(), entries.end(), by(0));
  for (std::size_t at = 0; at < entries.size(); at += per_slice) {
    auto first = entries.begin() + static_cast<std::ptrdiff_t>(at);
    auto last = entries.begin() + static_cast<std::ptrdiff_t>(std::min(at + per_slice, entries.size()));
    std::sort(first, last, by(1));
    // The step is held to what is left, so the iterator stops exactly at the end of the slice; the
    // last node there may be partly filled.
    for (auto it = first; it < last; it += static_cast<std::ptrdiff_t>(std::min<std::size_t>(per_node, last - it)))
      nodes.emplace_back(it, it + static_cast<std::ptrdiff_t>(std::min<std::size_t>(per_node, last - it)));
  }
  return nodes;
}

// Writes depth 0 for any node, since the depth counts in the root alone and finish_box_tree writes
// that one itself.
Result<void> write_box_node(ObjectIndexWriter& w, std::int64_t id, const std::vector<BoxEntry>& cells) {
  w.node.bind(1, id);
  w.node.bind_blob(2, box_node(cells, w.node_bytes, 0));
  return w.node.run();
}

// One cell's boxes become leaves of the tree.
Result<void> add_box_leaves(ObjectIndexWriter& w, std::vector<BoxEntry> boxes) {
  // Each call packs its own boxes, so a leaf never mixes objects from two calls.
  for (const std::vector<BoxEntry>& leaf : pack_boxes(std::move(boxes), w.node_cells)) {
    std::int64_t id = w.next_node++;
    if (auto r = write_box_node(w, id, leaf); !r) return r;
    for (const BoxEntry& e : leaf) {
      // Records which leaf holds each object, as SQLite would on an ordinary insert.
      w.rowid_node.bind(1, e.id);
      w.rowid_node.bind(2, id);
      if (auto r = w.rowid_node.run(); !r) return r;
    }
    // From here on an entry's id is a node number, not an object id; the next level up points to
    // it.
    w.leaves.push_back({id, box_around(leaf)});
  }
  return {};
}

Result<void> set_parent(ObjectIndexWriter& w, const std::vector<BoxEntry>& children, std::int64_t parent) {
  for (const BoxEntry& c : children) {
    w.parent_node.bind(1, c.id);
    w.parent_node.bind(2, parent);
    if (auto r = w.parent_node.run(); !r) return r;
  }
  return {};
}

// The levels above the leaves, up to the root, which SQLite made empty with the table.
Result<void> finish_box_tree(ObjectIndexWriter& w) {
  // Without leaves the empty root that SQLite made is already right.
  if (w.leaves.empty()) return {};
  std::vector<BoxEntry> level = std::move(w.leaves);
  // The root sits above the leaves even when there is just one, so the depth starts at 1. With 51
  // cells per node, 500 leaves pack into 10 nodes, which fit into the root at depth 2.
  std::uint16_t depth = 1;
  while (level.size() > w.node_cells) {
    std::vector<BoxEntry> up;
    for (const std::vector<BoxEntry>& node : pack_boxes(std::move(level), w.node_cells)) {
      std::int64_t id = w.next_node++;
      if (auto r = write_box_node(w, id, node); !r) return r;
      if (auto r = set_parent(w, node, id); !r) return r;
      up.push_back({id, box_around(node)});
    }
    level = std::move(up);
    ++depth;
  }
  // Node 1 is the root. Its row already exists, so it is updated below and not inserted.
  if (auto r = set_parent(w, level, 1); !r) return r;
  auto root = w.db.prepare("UPDATE objects_box_node SET data = ?1 WHERE nodeno = 1");
  if (!root) return root.error();
  root->bind_blob(1, box_node(level, w.node_bytes, depth));
  return root->run();
}

// Takes off the ending as often as it occurs, so "A.000" and "A.000.000" both become "A".
std::string chart_name(std::string name) {
  while (name.size() >= 4 && name.compare(name.size() - 4, 4, ".000") == 0) name.resize(name.size() - 4);
  return name;
}

void add_object(PreparedObjects& out, std::size_t feature, const TileFeature& t, ShapeKind shape,
                const GeoParts& geometry, double minzoom, double maxzoom, const std::array<double, 4>& box,
                std::uint8_t datum, const std::string& props) {
  PreparedObjects::Object o;
  o.feature = feature;
  o.layer = t.layer;
  o.props = props;
  o.shape = static_cast<std::uint8_t>(shape);
  o.minzoom = minzoom;
  o.maxzoom = maxzoom;
  o.geometry = encode_object_geometry(geometry);
  o.datum = datum;
  o.box = box;
  out.objects.push_back(std::move(o));
}

}  // namespace

// Works without the database. Features and objects are numbered within this result, and
// write_cell_objects turns those numbers into row ids. A chart feature that yields several tile
// features is listed once, found again through feature_ids.
PreparedObjects prepare_cell_objects(const ChartCell& cell, const std::vector<TileFeature>& objects, std::uint8_t top_zoom) {
  PreparedObjects out;
  std::vector<SoundingDatumArea> datums = sounding_datum_areas(cell);
  std::unordered_map<std::uint64_t, std::size_t> feature_ids;
  for (const TileFeature& t : objects) {
    if (t.layer == kOverheadLabel || t.layer == kAreasLabel || t.layer == kCoalne || t.layer == kDepcnt) continue;
    // t.feature indexes cell.features, so the cell must be the one from which these tile features
    // were made.
    if (t.feature >= cell.features.size()) continue;
    std::size_t fid;
    if (auto it = feature_ids.find(t.feature); it != feature_ids.end()) {
      fid = it->second;
    } else {
      const ChartFeature& f = cell.features[t.feature];
      fid = out.features.size();
      // The last value is the number of objects before this feature, by which write_cell_objects
      // keeps the order of rows. The feature stays listed even if its objects are skipped further
      // down for lack of points.
      out.features.push_back({f.class_acronym ? *f.class_acronym : std::string(), attrs_json(f), out.objects.size()});
      feature_ids.emplace(t.feature, fid);
    }
    std::string props = props_json(t.props);
    // An object that lasts to the top tile zoom stays findable beyond it: with top_zoom 16, a
    // maxzoom of 16 becomes 255 while 12 stays 12.
    double maxzoom = t.maxzoom < top_zoom ? t.maxzoom : 255.0;
    double minzoom = t.minzoom;
    // "minz" can raise the lower limit but not reduce it, and it is ignored for dangers and
    // overhead objects.
    if (t.layer != kDangers && t.layer != kOverhead)
      if (auto mz = number_property(t.props, "minz"); mz && !std::isnan(*mz)) minzoom = std::max(minzoom, *mz);
    // Each point becomes an object of its own, with a box of no size and the sounding datum at its
    // own position.
    if (t.shape == ShapeKind::points) {
      for (const GeoPart& part : t.parts)
        for (const GeoPoint& p : part) {
          std::uint8_t datum = sounding_datum_at(datums, cell.sounding_datum, p);
          add_object(out, fid, t, ShapeKind::points, {{p}}, minzoom, maxzoom, {p.x, p.y, p.x, p.y}, datum, props);
        }
      continue;
    }
    // The first point found is the origin of the metre plane for simplifying. An object without
    // any point is left out.
    const GeoPart* first = nullptr;
    for (const GeoPart& part : t.parts)
      if (!part.empty()) {
        first = &part;
        break;
      }
    if (!first) continue;
    bool polygon = t.shape == ShapeKind::polygon;
    GeoParts simple = simplify_parts_in_metres(t.parts, first->front(), polygon);
    double big = std::numeric_limits<double>::max();
    // Starts inside out so that the first point sets all four sides. The box is taken from the
    // simplified shape because that is the one stored.
    std::array<double, 4> box{big, big, -big, -big};
    bool any = false;
    for (const GeoPart& part : simple)
      for (const GeoPoint& p : part) {
        any = true;
        if (p.x < box[0]) box[0] = p.x;
        if (p.y < box[1]) box[1] = p.y;
        if (p.x > box[2]) box[2] = p.x;
        if (p.y > box[3]) box[3] = p.y;
      }
    if (!any) continue;
    // One point decides the datum of the whole object. The middle of the box is the fallback for a
    // polygon without a label point.
    GeoPoint ref{(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
    if (polygon) {
      if (auto lp = polygon_label_point(simple)) ref = *lp;
    } else {
      const GeoPart* longest = nullptr;
      // Longest by number of points, not by distance; among equals the last one wins.
      for (const GeoPart& part : simple)
        if (!longest || part.size() >= longest->size()) longest = &part;
      std::size_t n = longest->size();
      if (n == 1) {
        ref = (*longest)[0];
      } else if (n >= 2) {
        // The middle of the central segment: with 5 points or with 4, that is the one between
        // indexes 1 and 2.
        const GeoPoint& a = (*longest)[n / 2 - 1];
        const GeoPoint& b = (*longest)[n / 2];
        ref = {(a.x + b.x) / 2, (a.y + b.y) / 2};
      }
    }
    std::uint8_t datum = sounding_datum_at(datums, cell.sounding_datum, ref);
    // An overhead object may reach into an area with another datum although its reference point
    // doesn't. The first vertex that shows a datum other than the cell's decides.
    if (t.layer == kOverhead && datum == cell.sounding_datum) {
      bool found = false;
      for (const GeoPart& part : simple) {
        for (const GeoPoint& p : part) {
          std::uint8_t d = sounding_datum_at(datums, cell.sounding_datum, p);
          if (d != cell.sounding_datum) {
            datum = d;
            found = true;
            break;
          }
        }
        if (found) break;
      }
    }
    add_object(out, fid, t, t.shape, simple, minzoom, maxzoom, box, datum, props);
  }
  return out;
}

Result<void> write_cell_objects(ObjectIndexWriter& w, const ChartCell& cell, const PreparedObjects& p,
                                std::optional<std::uint64_t> source) {
  // A cell without features leaves no row at all, not even one for its chart.
  if (p.features.empty()) return {};
  std::int64_t chart_id = 0;
  // Cells given the same source share one chart row, filled from the first of them that is
  // written. Without a source, each call makes a new row.
  if (auto it = source ? w.chart_of_source.find(*source) : w.chart_of_source.end(); it != w.chart_of_source.end()) {
    chart_id = it->second;
  } else {
    chart_id = ++w.charts;
    if (source) w.chart_of_source.emplace(*source, chart_id);
    w.chart.bind(1, chart_id);
    w.chart.bind(2, chart_name(cell.name));
    w.chart.bind(3, std::int64_t{cell.edition});
    w.chart.bind(4, std::int64_t{cell.update_no});
    w.chart.bind(5, cell.update_date);
    w.chart.bind(6, cell.issue_date);
    w.chart.bind(7, std::int64_t{cell.scale});
    w.chart.bind(8, std::int64_t{cell.vertical_datum});
    w.chart.bind(9, std::int64_t{cell.sounding_datum});
    if (auto r = w.chart.run(); !r) return r;
  }
  // Rows go in as one pass over the cell would write them: each feature just before the
  // objects that followed it.
  std::int64_t first_feature = w.features + 1;
  std::size_t written = 0;
  auto features_up_to = [&](std::size_t objects_before) -> Result<void> {
    // With objects_before values of 0 and 2, the first feature goes in ahead of object 0 and the
    // second ahead of object 2. `written` moves forward across calls, so no feature is written
    // twice.
    for (; written < p.features.size() && p.features[written].objects_before <= objects_before; ++written) {
      const PreparedObjects::Feature& f = p.features[written];
      w.feature.bind(1, ++w.features);
      w.feature.bind(2, chart_id);
      w.feature.bind(3, std::string_view(f.acronym));
      w.feature.bind(4, f.attrs);
      if (auto r = w.feature.run(); !r) return r;
    }
    return {};
  };
  std::vector<BoxEntry> boxes;
  boxes.reserve(p.objects.size());
  for (std::size_t i = 0; i < p.objects.size(); ++i) {
    const PreparedObjects::Object& o = p.objects[i];
    if (auto r = features_up_to(i); !r) return r;
    std::int64_t id = ++w.objects;
    w.object.bind(1, id);
    // Feature rows get consecutive ids in list order, so the cell's number plus the first id,
    // taken before any was written, is the row id.
    w.object.bind(2, first_feature + static_cast<std::int64_t>(o.feature));
    w.object.bind(3, layer_name(o.layer));
    w.object.bind(4, o.props);
    w.object.bind(5, std::int64_t{o.shape});
    w.object.bind(6, o.minzoom);
    w.object.bind(7, o.maxzoom);
    w.object.bind_blob(8, o.geometry);
    w.object.bind(9, std::int64_t{o.datum});
    if (auto r = w.object.run(); !r) return r;
    const auto& b = o.box;
    // The tree would refuse such a box on insert; a packed one must not take it either.
    if (!(b[0] <= b[2] && b[1] <= b[3])) return make_error("chart object index: an object has no valid box");
    // The order changes here from west, south, east, north to the tree's west, east, south, north.
    // Rounding outward means that the float box still holds the whole object.
    boxes.push_back({id, {box_low(b[0]), box_high(b[2]), box_low(b[1]), box_high(b[3])}});
  }
  // Writes the features that come after the last object, which would otherwise be missing.
  if (auto r = features_up_to(p.objects.size()); !r) return r;
  return add_box_leaves(w, std::move(boxes));
}

// Passes no source, so each cell added this way has its own chart row.
Result<void> add_cell_objects(ObjectIndexWriter& w, const ChartCell& cell, const std::vector<TileFeature>& objects) {
  return write_cell_objects(w, cell, prepare_cell_objects(cell, objects, w.top_zoom));
}

// Call it once, after the last cell: it uses up the collected leaves. An error returns before the
// COMMIT, so the index isn't committed. The node and parent statements must last until the tree is
// finished, and the rest can go before.
Result<void> finish_object_index(ObjectIndexWriter& w) {
  w.chart = sqlite::Statement();
  w.feature = sqlite::Statement();
  if (auto r = finish_box_tree(w); !r) return r;
  w.object = sqlite::Statement();
  w.node = sqlite::Statement();
  w.rowid_node = sqlite::Statement();
  w.parent_node = sqlite::Statement();
  return w.db.exec("COMMIT");
}

// ---- queries -----------------------------------------------------------------------------

namespace {

Result<sqlite::Database> open_read_only(const std::string& path) {
  return sqlite::Database::open(path, SQLITE_OPEN_READONLY, sqlite::kChartBusyTimeoutMs);
}

Error column_error(const char* column) { return make_error(std::string("chart object index: bad value in column ") + column); }

// SQLite lets a column hold any type, so the type is tested instead of letting SQLite convert. The
// text is copied because SQLite's own buffer doesn't outlast the next step.
Result<std::string> text_col(const sqlite::Statement& s, int col, const char* name) {
  if (s.column_type(col) != SQLITE_TEXT) return column_error(name);
  std::string_view t = s.column_text(col);
  if (!valid_utf8(t)) return column_error(name);
  return std::string(t);
}

// Both limits are included. The narrowing casts in features_near rely on this range test.
Result<std::int64_t> int_col(const sqlite::Statement& s, int col, const char* name, std::int64_t lo, std::int64_t hi) {
  if (s.column_type(col) != SQLITE_INTEGER) return column_error(name);
  std::int64_t v = s.column_int(col);
  if (v < lo || v > hi) return column_error(name);
  return v;
}

Result<std::string> blob_col(const sqlite::Statement& s, int col, const char* name) {
  int t = s.column_type(col);
  if (t != SQLITE_BLOB && t != SQLITE_NULL) return column_error(name);
  return std::string(s.column_blob(col));
}

constexpr std::int64_t kU32 = 0xffffffff;

}  // namespace

// The asked point is the origin of the plane, and each segment starts at (t, o) and runs along (u,
// v). For (-3, 4) to (3, 4), a is 18 / 36 = 0.5, the nearest point is (0, 4) and the distance 4. A
// segment of no length counts as its start point. Without any segment the result is the largest
// double.
double distance_to_parts(const GeoParts& parts, GeoPoint asked, double c) {
  double best = std::numeric_limits<double>::max();
  for (const GeoPart& part : parts) {
    if (part.size() < 2) continue;
    for (std::size_t i = 0; i + 1 < part.size(); ++i) {
      auto [t, o] = flat_offset_m(asked.y, asked.x, part[i].y, part[i].x, c);
      auto [u1, v1] = flat_offset_m(asked.y, asked.x, part[i + 1].y, part[i + 1].x, c);
      double u = u1 - t, v = v1 - o;
      double w = u * u + v * v;
      double a = 0;
      if (w > 0) a = std::clamp(-(t * u + o * v) / w, 0.0, 1.0);
      double d = std::hypot(t + u * a, o + v * a);
      if (d < best) best = d;
    }
  }
  return best;
}

Result<std::vector<ExplainFeature>> features_near(const std::string& path, double lon, double lat, double zoom,
                                                  double radius) {
  auto db = open_read_only(path);
  if (!db) return db.error();
  const double c = geodesy::lon_scale_held(lat);
  // A degree of longitude is shorter than one of latitude away from the equator, so dividing by c
  // widens the box: at c = 0.5 it spans twice as many degrees east and west.
  double dlat = radius / geodesy::kMetresPerDegree, dlon = dlat / c;
  auto st = db->prepare(
      "SELECT o.layer, o.props, o.shape, o.geom, f.class, f.attrs, o.datum, c.name, c.edition, c.update_no, "
      "c.issue_date, c.update_date, c.scale, c.vertical_datum, c.sounding_datum "
      "FROM objects_box b JOIN objects o ON o.id = b.id JOIN object_features f ON f.id = o.feature "
      "JOIN object_charts c ON c.id = f.chart "
      "WHERE b.west <= ?1 AND b.east >= ?2 AND b.south <= ?3 AND b.north >= ?4 AND o.minzoom <= ?5 "
      "AND o.maxzoom >= ?6 AND o.layer NOT IN ('depare', 'lndare') ORDER BY o.id");
  if (!st) return st.error();
  st->bind(1, lon + dlon);
  st->bind(2, lon - dlon);
  st->bind(3, lat + dlat);
  st->bind(4, lat - dlat);
  st->bind(5, zoom);
  // The upper limit is compared with the whole zoom, so an object with maxzoom 14 is still found
  // at 14.7.
  st->bind(6, std::floor(zoom));
  GeoPoint asked{lon, lat};
  std::vector<ExplainFeature> out;
  for (;;) {
    auto row = st->step();
    if (!row) return row.error();
    if (!*row) break;
    auto layer = text_col(*st, 0, "layer");
    if (!layer) return layer.error();
    auto props = text_col(*st, 1, "props");
    if (!props) return props.error();
    auto shape = int_col(*st, 2, "shape", INT64_MIN, INT64_MAX);
    if (!shape) return shape.error();
    auto geom = blob_col(*st, 3, "geom");
    if (!geom) return geom.error();
    GeoParts parts = decode_object_geometry(*geom);
    ExplainFeature f;
    f.layer = *layer;
    // Any stored value other than 0 or 1 is treated as a polygon.
    f.shape = *shape == 0 ? 0 : *shape == 1 ? 1 : 2;
    if (f.shape == 0) {
      if (parts.empty() || parts[0].empty()) continue;
      GeoPoint p = parts[0][0];
      f.distance = geodesy::flat_distance_m(lat, lon, p.y, p.x, c);
      f.position = p;
    } else if (f.shape == 1) {
      f.distance = distance_to_parts(parts, asked, c);
      f.position = asked;
    } else {
      // A point inside has distance 0. Outside, the edge distance counts for these three layers,
      // and other polygons are skipped.
      if (point_in_polygon(parts, lon, lat)) {
        f.distance = 0;
      } else if (f.layer == "dangers" || f.layer == "structures" || f.layer == "overhead") {
        f.distance = distance_to_parts(parts, asked, c);
      } else {
        continue;
      }
      f.position = asked;
    }
    // Written as a negation so that NaN is dropped too. The remaining columns are read after this
    // test, so a bad value there doesn't fail the query for an object out of reach.
    if (!(f.distance <= radius)) continue;
    auto cls = text_col(*st, 4, "class");
    if (!cls) return cls.error();
    auto attrs = text_col(*st, 5, "attrs");
    if (!attrs) return attrs.error();
    auto datum = int_col(*st, 6, "datum", 0, 255);
    if (!datum) return datum.error();
    auto name = text_col(*st, 7, "name");
    if (!name) return name.error();
    auto edition = int_col(*st, 8, "edition", 0, kU32);
    if (!edition) return edition.error();
    auto update_no = int_col(*st, 9, "update_no", 0, kU32);
    if (!update_no) return update_no.error();
    auto issue = text_col(*st, 10, "issue_date");
    if (!issue) return issue.error();
    auto update = text_col(*st, 11, "update_date");
    if (!update) return update.error();
    auto scale = int_col(*st, 12, "scale", 0, kU32);
    if (!scale) return scale.error();
    auto vdat = int_col(*st, 13, "vertical_datum", 0, 255);
    if (!vdat) return vdat.error();
    auto sdat = int_col(*st, 14, "sounding_datum", 0, 255);
    if (!sdat) return sdat.error();
    f.props = parse_object(*props);
    f.class_acronym = *cls;
    f.attrs = parse_object(*attrs);
    f.datum = static_cast<std::uint8_t>(*datum);
    f.chart_name = *name;
    f.edition = static_cast<std::uint32_t>(*edition);
    f.update_no = static_cast<std::uint32_t>(*update_no);
    f.issue_date = *issue;
    f.update_date = *update;
    f.scale = static_cast<std::uint32_t>(*scale);
    f.vertical_datum = static_cast<std::uint8_t>(*vdat);
    f.sounding_datum = static_cast<std::uint8_t>(*sdat);
    out.push_back(std::move(f));
  }
  // The stable sort keeps id order among equal distances, such as several areas around the point,
  // all at 0.
  std::stable_sort(out.begin(), out.end(), [](const ExplainFeature& a, const ExplainFeature& b) {
    return std::strong_order(a.distance, b.distance) < 0;
  });
  // A caution area drawn where a finer chart shows depth or land at this zoom is dropped.
  std::vector<ExplainFeature> kept;
  std::optional<sqlite::Statement> finer;
  for (ExplainFeature& f : out) {
    if (f.class_acronym == "CTNARE") {
      // Prepared at the first caution area and reused for later ones, so a query without any
      // doesn't pay for it.
      if (!finer) {
        auto p = db->prepare(
            "SELECT o.geom FROM objects_box b JOIN objects o ON o.id = b.id JOIN object_features f ON f.id = o.feature "
            "JOIN object_charts c ON c.id = f.chart WHERE b.west <= ?1 AND b.east >= ?1 AND b.south <= ?2 "
            "AND b.north >= ?2 AND o.layer IN ('depare', 'lndare') AND c.scale < ?3 AND o.minzoom <= ?4 "
            "AND o.maxzoom >= ?5");
        if (!p) return p.error();
        finer = std::move(*p);
      }
      // SQLite refuses new bindings on a statement that is part-way through its rows, and the
      // search below may stop early.
      finer->reset();
      finer->bind(1, lon);
      finer->bind(2, lat);
      // Scales are denominators, so a smaller number is the finer chart: 12000 can cover an area
      // from 40000.
      finer->bind(3, std::int64_t{f.scale});
      finer->bind(4, zoom);
      finer->bind(5, std::floor(zoom));
      bool covered = false;
      for (;;) {
        auto row = finer->step();
        if (!row) return row.error();
        if (!*row) break;
        auto geom = blob_col(*finer, 0, "geom");
        if (!geom) return geom.error();
        if (point_in_polygon(decode_object_geometry(*geom), lon, lat)) {
          covered = true;
          break;
        }
      }
      finer->reset();
      if (covered) continue;
    }
    kept.push_back(std::move(f));
  }
  return kept;
}

// Gives each object whose stored box touches the asked one, so a result may have no geometry
// inside it. The box comes as west, south, east, north.
Result<std::vector<ObjectRow>> objects_in_box(const std::string& path, const std::array<double, 4>& box,
                                              std::optional<double> zoom) {
  auto db = open_read_only(path);
  if (!db) return db.error();
  auto st = db->prepare(
      "SELECT o.id, o.layer, o.props, o.shape, o.geom, f.class, f.attrs FROM objects_box b "
      "JOIN objects o ON o.id = b.id JOIN object_features f ON f.id = o.feature "
      "WHERE b.west <= ?1 AND b.east >= ?2 AND b.south <= ?3 AND b.north >= ?4 AND o.minzoom <= ?5 "
      "AND o.maxzoom >= ?6 ORDER BY o.id");
  if (!st) return st.error();
  st->bind(1, box[2]);
  st->bind(2, box[0]);
  st->bind(3, box[3]);
  st->bind(4, box[1]);
  // Without a zoom the limits 255 and 0 let objects of any usual zoom range through.
  st->bind(5, zoom ? *zoom : 255.0);
  st->bind(6, zoom ? std::floor(*zoom) : 0.0);
  std::vector<ObjectRow> out;
  for (;;) {
    auto row = st->step();
    if (!row) return row.error();
    if (!*row) break;
    ObjectRow r;
    auto id = int_col(*st, 0, "id", INT64_MIN, INT64_MAX);
    if (!id) return id.error();
    auto layer = text_col(*st, 1, "layer");
    if (!layer) return layer.error();
    auto props = text_col(*st, 2, "props");
    if (!props) return props.error();
    auto shape = int_col(*st, 3, "shape", INT64_MIN, INT64_MAX);
    if (!shape) return shape.error();
    auto geom = blob_col(*st, 4, "geom");
    if (!geom) return geom.error();
    auto cls = text_col(*st, 5, "class");
    if (!cls) return cls.error();
    auto attrs = text_col(*st, 6, "attrs");
    if (!attrs) return attrs.error();
    r.id = *id;
    r.layer = *layer;
    r.props = parse_object(*props);
    r.shape = *shape == 0 ? 0 : *shape == 1 ? 1 : 2;
    r.geometry = decode_object_geometry(*geom);
    r.class_acronym = *cls;
    r.attrs = parse_object(*attrs);
    out.push_back(std::move(r));
  }
  return out;
}

// Areas are tried from the newest id down, and the first that really contains the point decides.
// Zoom plays no part here.
Result<std::optional<DepthArea>> depth_area_at(const std::string& path, double lon, double lat) {
  auto db = open_read_only(path);
  if (!db) return db.error();
  auto st = db->prepare(
      "SELECT o.layer, o.props, o.geom, o.datum FROM objects_box b JOIN objects o ON o.id = b.id "
      "WHERE b.west <= ?1 AND b.east >= ?1 AND b.south <= ?2 AND b.north >= ?2 "
      "AND o.layer IN ('depare', 'lndare') ORDER BY o.id DESC");
  if (!st) return st.error();
  st->bind(1, lon);
  st->bind(2, lat);
  for (;;) {
    auto row = st->step();
    if (!row) return row.error();
    if (!*row) break;
    auto layer = text_col(*st, 0, "layer");
    if (!layer) return layer.error();
    auto geom = blob_col(*st, 2, "geom");
    if (!geom) return geom.error();
    if (!point_in_polygon(decode_object_geometry(*geom), lon, lat)) continue;
    // Land ends the search with no depth area; depth areas with lower ids under it aren't
    // considered.
    if (*layer != "depare") return std::optional<DepthArea>();
    auto props = text_col(*st, 1, "props");
    if (!props) return props.error();
    auto datum = int_col(*st, 3, "datum", INT64_MIN, INT64_MAX);
    if (!datum) return datum.error();
    nlohmann::json p = parse_object(*props);
    DepthArea d;
    // A missing or non-numeric bound leaves the field as DepthArea initializes it.
    if (auto it = p.find("drval1"); it != p.end() && it->is_number()) d.drval1 = it->get<double>();
    if (auto it = p.find("drval2"); it != p.end() && it->is_number()) d.drval2 = it->get<double>();
    // A datum outside one byte becomes 0 here, where features_near would return an error.
    d.datum = *datum >= 0 && *datum <= 255 ? static_cast<std::uint8_t>(*datum) : 0;
    return std::optional<DepthArea>(d);
  }
  return std::optional<DepthArea>();
}

std::optional<double> object_attr_number(const ObjectRow& row, const std::string& key) { return number_of_text(row.attrs, key); }
std::optional<double> attr_number(const ExplainFeature& f, const std::string& key) { return number_of_text(f.attrs, key); }

// Looks in the tile properties, whereas attr_text below looks in the chart attributes. A value
// that isn't a string gives nullopt in both.
std::optional<std::string> object_prop_text(const ObjectRow& row, const std::string& key) {
  auto it = row.props.find(key);
  if (it == row.props.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> attr_text(const ExplainFeature& f, const std::string& key) {
  auto it = f.attrs.find(key);
  if (it == f.attrs.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Each word brings its own leading space, so "a" with b and c becomes "a b c", and an empty text
// would start with a space.
void append_words(std::string& text, const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    text += ' ';
    text += w;
  }
}

}  // namespace navorin
