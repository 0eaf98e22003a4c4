/*
 * Turns the features of one chart cell into features for the tile layers, choosing layer, shape,
 * properties and zoom range from class and attributes. The free functions read attributes and
 * classify marks, lights, structures and areas. convert_cell_features drives a Converter: prepare
 * first gathers what depends on the whole cell, such as light texts, named areas and depth areas,
 * then convert_one sends each feature to the method for its class. Those methods append to one
 * shared output, mostly through emit, and rely on the index and zoom set for the current feature.
 */
#include "tiles/convert.h"
#include "base/base.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>


namespace navorin {

// ---- attribute readings ---------------------------------------------------------------

const std::string* find_attr(const ChartFeature& f, std::string_view acronym) {
  // The first entry wins if an acronym occurs twice. The pointer returned leads into the feature's
  // own attributes, so it lasts only as long as they stay unchanged.
  for (const auto& [k, v] : f.attributes)
    if (k == acronym) return &v;
  return nullptr;
}

// Gives nullopt both for a missing attribute and for an unreadable one. One leading "+" is dropped
// before parsing, and a second sign after it is refused, so "+5" gives 5 while "+-5" gives nothing
// instead of -5.
std::optional<double> attr_number(const ChartFeature& f, std::string_view acronym) {
  const std::string* v = find_attr(f, acronym);
  if (!v) return std::nullopt;
  std::string_view t = trim_white_space(*v);
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) return std::nullopt;
  }
  if (t.empty()) return std::nullopt;
  return parse_double(t);
}

// Blank, malformed and unreadable text all give 0, so a caller cannot tell them from a written 0.
// Use attr_number where that difference matters.
std::int64_t parse_whole_or_zero(std::string_view t) {
  t = trim_white_space(t);
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) return 0;
  }
  if (t.empty() || t == "-") return 0;
  auto v = parse_int64(t);
  return v ? *v : 0;
}

std::int64_t attr_int(const ChartFeature& f, std::string_view acronym) {
  const std::string* v = find_attr(f, acronym);
  return v ? parse_whole_or_zero(*v) : 0;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// The result has at least one item, even for empty text, so callers may read element 0 unchecked.
// Empty items are kept: "3,,1" gives "3", "" and "1". The items are views into the argument and
// must not outlive its text.
std::vector<std::string_view> split_commas(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t c = s.find(',', start);
    out.push_back(s.substr(start, c == std::string_view::npos ? std::string_view::npos : c - start));
    if (c == std::string_view::npos) break;
    start = c + 1;
  }
  return out;
}

bool digits_only(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number 0–255 with an optional "+".
std::optional<std::uint8_t> byte_item(std::string_view t) {
  t = trim_white_space(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  // The length limit comes before stoi, so the conversion cannot overflow; it also turns away
  // longer spellings such as "0003".
  if (!digits_only(t) || t.size() > 3) return std::nullopt;
  int v = std::stoi(std::string(t));
  if (v > 255) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

// Shoelace sum over neighbouring points. The edge from the last point back to the first is not
// added, so the ring must repeat its first point at the end. The result is in square degrees and
// ignores the ring's direction, which is enough for comparing areas of one cell.
double ring_area(const GeoPart& r) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < r.size(); ++i) a += r[i].x * r[i + 1].y - r[i + 1].x * r[i].y;
  return std::fabs(a / 2);
}

// The box is ordered least x, least y, greatest x, greatest y, and points on its border count as
// inside.
bool box_holds(const std::array<double, 4>& b, GeoPoint p) {
  return p.x >= b[0] && p.x <= b[2] && p.y >= b[1] && p.y <= b[3];
}

}  // namespace

// ---- look-ups in polygons ----------------------------------------------------------------

std::optional<DepthAreaEntry> depth_area_entry(const ChartFeature& f) {
  if (f.geometry.kind != GeometryKind::area || f.geometry.parts.empty()) return std::nullopt;
  DepthAreaEntry e;
  // Only a pointer to the rings is kept, so the feature must stay in place for as long as the
  // entry is used.
  e.rings = &f.geometry.parts;
  e.drval1 = attr_number(f, "DRVAL1").value_or(0);
  // The first ring alone makes the box, which serves as a cheap test before point_in_polygon looks
  // at all the rings.
  e.box = parts_bbox(GeoParts{f.geometry.parts[0]});
  return e;
}

std::vector<DepthAreaEntry> depth_area_entries(const std::vector<ChartFeature>& features) {
  std::vector<DepthAreaEntry> out;
  for (const ChartFeature& f : features)
    if (f.class_acronym && (*f.class_acronym == "DEPARE" || *f.class_acronym == "DRGARE"))
      if (auto e = depth_area_entry(f)) out.push_back(*e);
  return out;
}

// Accepts an area with at least one non-empty ring and a finite VERDAT. The fraction is cut off
// and the range checked before the cast, because converting a double outside 0 to 255 to a byte
// would be undefined: "12.7" gives 12, "300" gives nothing.
std::optional<SoundingDatumArea> sounding_datum_area(const ChartFeature& f) {
  if (f.geometry.kind != GeometryKind::area) return std::nullopt;
  bool any = std::any_of(f.geometry.parts.begin(), f.geometry.parts.end(), [](const GeoPart& r) { return !r.empty(); });
  if (!any) return std::nullopt;
  const std::string* v = find_attr(f, "VERDAT");
  if (!v) return std::nullopt;
  std::string_view t = trim_white_space(*v);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  auto d = parse_double(t);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  double w = std::trunc(*d);
  if (w < 0 || w > 255) return std::nullopt;
  SoundingDatumArea a;
  a.rings = &f.geometry.parts;
  a.box = parts_bbox(f.geometry.parts);
  a.datum = static_cast<std::uint8_t>(w);
  return a;
}

std::vector<SoundingDatumArea> sounding_datum_areas(const ChartCell& cell) {
  std::vector<SoundingDatumArea> out;
  for (const ChartFeature& f : cell.features)
    if (f.class_acronym && *f.class_acronym == "M_SDAT")
      if (auto a = sounding_datum_area(f)) out.push_back(*a);
  return out;
}

// Where areas overlap, the smallest drval1 wins, and a negative one counts as shallower than 0. A
// point outside all the areas gives nullopt, which callers treat as depth unknown and not as 0.
std::optional<double> shallowest_depth_at(const std::vector<DepthAreaEntry>& entries, GeoPoint p) {
  std::optional<double> best;
  for (const DepthAreaEntry& e : entries)
    if (box_holds(e.box, p) && point_in_polygon(*e.rings, p.x, p.y))
      if (!best || e.drval1 < *best) best = e.drval1;
  return best;
}

// The first area in the list that holds the point decides, so with overlapping areas the order of
// the cell's features matters. Outside them all the datum of the cell applies.
std::uint8_t sounding_datum_at(const std::vector<SoundingDatumArea>& areas, std::uint8_t cell_datum, GeoPoint p) {
  for (const SoundingDatumArea& a : areas)
    if (box_holds(a.box, p) && point_in_polygon(*a.rings, p.x, p.y)) return a.datum;
  return cell_datum;
}

// ---- marks and lights ----------------------------------------------------------------------

std::optional<MarkClass> classify_mark(std::string_view c) {
  // Each row gives the kind, the category and the attribute from which the shape is read. That
  // attribute differs by kind: BOYSHP for buoys, BCNSHP for beacons and TOPSHP for daymarks.
  static const std::pair<std::string_view, MarkClass> kTable[] = {
      {"BOYLAT", {"buoy", "lateral", "BOYSHP"}},          {"BOYCAR", {"buoy", "cardinal", "BOYSHP"}},
      {"BOYISD", {"buoy", "isolated_danger", "BOYSHP"}},  {"BOYSAW", {"buoy", "safe_water", "BOYSHP"}},
      {"BOYSPP", {"buoy", "special", "BOYSHP"}},          {"BOYINB", {"buoy", "installation", "BOYSHP"}},
      {"BCNLAT", {"beacon", "lateral", "BCNSHP"}},        {"BCNCAR", {"beacon", "cardinal", "BCNSHP"}},
      {"BCNISD", {"beacon", "isolated_danger", "BCNSHP"}}, {"BCNSAW", {"beacon", "safe_water", "BCNSHP"}},
      {"BCNSPP", {"beacon", "special", "BCNSHP"}},        {"DAYMAR", {"daymark", "daymark", "TOPSHP"}}};
  for (const auto& [name, mc] : kTable)
    if (name == c) return mc;
  return std::nullopt;
}

// Returns nullopt only when the feature has no class or classify_mark does not know it. Bad
// attribute values do not reject the mark.
std::optional<MarkSymbol> mark_symbol_of(const ChartFeature& f) {
  if (!f.class_acronym) return std::nullopt;
  auto mc = classify_mark(*f.class_acronym);
  if (!mc) return std::nullopt;
  MarkSymbol s;
  s.kind = mc->kind;
  s.cat = mc->category;
  auto small = [&](const char* acr) -> std::uint8_t {
    std::int64_t v = attr_int(f, acr);
    // A value that does not fit a byte becomes 0, the same as a missing attribute, and is not
    // wrapped round: 300 gives 0, not 44.
    return v >= 0 && v <= 255 ? static_cast<std::uint8_t>(v) : 0;
  };
  s.shape = small(mc->shape_attr);
  s.catcam = small("CATCAM");
  // Items that are not a number from 0 to 255 are left out and the rest close up, so "3,x,1" gives
  // the colours 3 and 1.
  if (const std::string* c = find_attr(f, "COLOUR"))
    for (std::string_view item : split_commas(*c))
      if (auto b = byte_item(item)) s.colours.push_back(*b);
  if (const std::string* p = find_attr(f, "COLPAT"))
    if (auto b = byte_item(split_commas(*p)[0])) s.pattern = *b;
  return s;
}

// Compares all six fields in turn. A field added to the symbol belongs here too, as
// distinct_mark_symbols needs equal symbols to end up side by side.
bool mark_symbol_less(const MarkSymbol& a, const MarkSymbol& b) {
  return std::tie(a.kind, a.cat, a.shape, a.colours, a.pattern, a.catcam) <
         std::tie(b.kind, b.cat, b.shape, b.colours, b.pattern, b.catcam);
}

std::vector<MarkSymbol> distinct_mark_symbols(const std::vector<const ChartCell*>& cells) {
  std::vector<MarkSymbol> out;
  for (const ChartCell* c : cells)
    for (const ChartFeature& f : c->features)
      if (f.geometry.kind == GeometryKind::point)
        if (auto s = mark_symbol_of(f)) out.push_back(std::move(*s));
  // unique removes only neighbours that are equal, so the sort must come first. It also makes the
  // result independent of the order of cells and features.
  std::stable_sort(out.begin(), out.end(), mark_symbol_less);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::string format_one_decimal(double v) {
  // The largest double has 309 digits before the point; with sign, point and one decimal it still
  // fits into 400 characters, so to_chars does not run out of room.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  std::string s(buf, r.ptr);
  // 10.0 becomes "10" while 2.5 stays "2.5". A small negative such as -0.04 is written "-0.0", cut
  // to "-0" here, and then loses its sign.
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  if (s == "-0") s = "0";
  return s;
}

// Index 0 reads the first colour and any other index the second. "3,1" gives 3 and 1; with "3"
// alone the second is 0, as it is for an unreadable item.
std::int64_t colour_code_at(const ChartFeature& f, int index) {
  const std::string* c = find_attr(f, "COLOUR");
  if (!c) return 0;
  std::string_view s = *c;
  std::string_view item;
  std::size_t comma = s.find(',');
  if (index == 0) {
    item = s.substr(0, comma);
  } else {
    if (comma == std::string_view::npos) return 0;
    std::string_view rest = s.substr(comma + 1);
    item = rest.substr(0, rest.find(','));
  }
  return parse_whole_or_zero(item);
}

// Joins up to three parts with spaces: character with group, colour letters, period. LITCHR 2,
// SIGGRP "(3)", COLOUR "3" and SIGPER 10 give "Fl(3) R 10s". Parts that are missing or not known
// are left out, so the result may be empty.
std::string light_description(const ChartFeature& f) {
  static const char* kChars[] = {"", "F", "Fl", "LFl", "Q", "VQ", "UQ", "Iso", "Oc", "IQ", "IVQ", "IUQ", "Mo"};
  std::string a;
  if (auto lc = attr_number(f, "LITCHR"); lc && std::isfinite(*lc)) {
    double w = std::trunc(*lc);
    // The range test keeps the index within the table, whose entry 0 is only a filler so that
    // codes and indexes agree.
    if (w >= 1 && w <= 12) a = kChars[static_cast<int>(w)];
  }
  if (const std::string* sg = find_attr(f, "SIGGRP")) {
    std::string_view t = trim_white_space(*sg);
    if (!t.empty() && t != "()" && t != "(1)") a += *sg;
  }
  std::string b;
  if (const std::string* c = find_attr(f, "COLOUR"))
    for (std::string_view item : split_commas(*c)) {
      std::string_view t = trim_white_space(item);
      if (t == "1") b += "W";
      else if (t == "3") b += "R";
      else if (t == "4") b += "G";
      else if (t == "5") b += "Bu";
      else if (t == "6") b += "Y";
      else if (t == "11") b += "Or";
    }
  std::string c;
  if (auto per = attr_number(f, "SIGPER"); per && std::isfinite(*per)) c = format_one_decimal(*per) + "s";
  std::string out;
  for (const std::string* part : {&a, &b, &c})
    if (!part->empty()) {
      if (!out.empty()) out += ' ';
      out += *part;
    }
  return out;
}

// ---- areas, structures, overhead ---------------------------------------------------------

std::optional<std::string> area_kind(std::string_view c) {
  // Converter::area compares these texts to choose symbols, lane edges and the depth filter, so a
  // changed wording here must be changed there as well.
  static const std::pair<std::string_view, const char*> kTable[] = {
      {"RESARE", "restricted"},       {"ACHARE", "anchorage"},         {"ACHBRT", "anchorage"},
      {"CBLARE", "cable area"},       {"PIPARE", "pipeline area"},     {"CTNARE", "caution"},
      {"FAIRWY", "fairway"},          {"MARCUL", "marine farm"},       {"MIPARE", "military"},
      {"DMPGRD", "dumping ground"},   {"PRCARE", "precautionary"},     {"TSSLPT", "tss lane"},
      {"TSEZNE", "separation zone"},  {"TSSBND", "tss boundary"},      {"TSELNE", "separation line"},
      {"TSSRON", "roundabout"},       {"ISTZNE", "inshore traffic zone"}, {"DWRTPT", "deep-water route"},
      {"TWRTPT", "two-way route"},    {"FERYRT", "ferry route"},       {"CBLSUB", "submarine cable"},
      {"PIPSOL", "submarine pipeline"}};
  for (const auto& [name, kind] : kTable)
    if (name == c) return std::string(kind);
  return std::nullopt;
}

// Items that do not parse are dropped, so an empty result means either no RESTRN or none that
// could be read. area shows both cases alike.
std::vector<std::int64_t> restriction_codes(const ChartFeature& f) {
  std::vector<std::int64_t> out;
  const std::string* r = find_attr(f, "RESTRN");
  if (!r) return out;
  for (std::string_view item : split_commas(*r)) {
    std::string_view t = trim_white_space(item);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (auto v = parse_int64(t)) out.push_back(*v);
  }
  return out;
}

// The class must be set, since it is read unchecked. A class matched by none of the tests is taken
// as a pile and read through CATPLE, which for the calls from convert_one leaves PILPNT.
std::string structure_kind(const ChartFeature& f) {
  const std::string& c = *f.class_acronym;
  if (c == "SLCONS") {
    static const char* k[] = {"", "breakwater", "groin", "mole", "pier", "pier", "wharf", "training wall", "riprap",
                              "revetment", "seawall", "landing steps", "ramp", "slipway", "fender", "wharf", "wharf",
                              "ramp"};
    std::int64_t v = attr_int(f, "CATSLC");
    return v >= 1 && v <= 17 ? k[v] : "shoreline construction";
  }
  if (c == "PONTON") return "pontoon";
  if (c == "FLODOC") return "floating dock";
  if (c == "HULKES") return "hulk";
  if (c == "CAUSWY") return "causeway";
  if (c == "DRYDOC") return "dry dock";
  if (c == "DAMCON") return "dam";
  if (c == "GATCON") return "gate";
  if (c == "MORFAC") {
    static const char* k[] = {"", "dolphin", "deviation dolphin", "bollard", "tie-up wall", "post", "mooring chain",
                              "mooring buoy"};
    std::int64_t v = attr_int(f, "CATMOR");
    return v >= 1 && v <= 7 ? k[v] : "mooring";
  }
  static const char* k[] = {"", "stake", "pile", "post", "tripod"};
  std::int64_t v = attr_int(f, "CATPLE");
  return v >= 1 && v <= 4 ? k[v] : "pile";
}

// A closed clearance that is not blank settles it, even if its text is no number. Otherwise one of
// the listed CATBRG codes is enough, so "1,4" counts as opening.
bool is_opening_bridge(const std::string* catbrg, const std::string* verccl) {
  if (verccl && !trim_white_space(*verccl).empty()) return true;
  if (!catbrg) return false;
  for (std::string_view item : split_commas(*catbrg)) {
    std::string_view t = trim_white_space(item);
    if (t == "2" || t == "3" || t == "4" || t == "5" || t == "7") return true;
  }
  return false;
}

bool bridge_opens(const ChartFeature& f) { return is_opening_bridge(find_attr(f, "CATBRG"), find_attr(f, "VERCCL")); }

// For an opening bridge the closed clearance comes first, then VERCLR, and VERCSA is not looked
// at. For everything else the smaller of VERCLR and VERCSA is used: 25 and 20 give 20. Having
// neither gives nullopt.
std::optional<double> overhead_clearance(const ChartFeature& f) {
  auto verclr = attr_number(f, "VERCLR");
  if (f.class_acronym && *f.class_acronym == "BRIDGE" && bridge_opens(f)) {
    if (auto v = attr_number(f, "VERCCL")) return v;
    return verclr;
  }
  if (auto vsa = attr_number(f, "VERCSA")) return verclr ? std::min(*verclr, *vsa) : *vsa;
  return verclr;
}

std::vector<double> contour_depths(const ChartCell& cell) {
  std::vector<double> out;
  for (const ChartFeature& f : cell.features)
    if (f.class_acronym && *f.class_acronym == "DEPCNT")
      if (auto v = attr_number(f, "VALDCO")) out.push_back(*v);
  // NaN has to go before the sort: it is neither less than nor equal to anything, which breaks the
  // ordering that sort relies on.
  std::erase_if(out, [](double v) { return std::isnan(v); });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// ---- the converter ---------------------------------------------------------------------

namespace {

bool is_six_letter(const std::string& s) { return s.size() == 6; }

// Maximal runs of alphabetic characters, ASCII lower-cased. Non-ASCII letters count as
// alphabetic; the listed island words are ASCII, so that is all the test needs.
std::vector<std::string> words_of(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    bool alpha;
    if (c < 0x80) {
      alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    } else {
      // Latin-1 signs (U+00A0–U+00BF, ×, ÷) are not letters.
      std::uint32_t cp = 0;
      if ((c & 0xe0) == 0xc0 && i + 1 < s.size()) cp = ((c & 0x1fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3fu);
      alpha = !(cp >= 0xa0 && cp <= 0xbf) && cp != 0xd7 && cp != 0xf7;
    }
    if (alpha) {
      cur.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
    } else if (c >= 0x80 && (c & 0xc0) == 0x80 && !cur.empty()) {
      cur.push_back(static_cast<char>(c));  // continuation of a letter
    } else if (!cur.empty()) {
      out.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

// Holds the state for one cell and is meant for one pass. The cell is kept by reference, and
// datums and depths point into its geometry, so it must outlive the converter and not change
// meanwhile. The order is prepare once, then convert_one with index set to the feature's position.
struct Converter {
  const ChartCell& cell;
  std::uint8_t cell_min, cell_max;
  double cos_lat = 1, cos_lat_f = 1, scale_step = 2000;
  std::map<std::pair<std::int64_t, std::int64_t>, std::string> light_text;
  std::set<std::pair<std::int64_t, std::int64_t>> light_used;
  std::vector<bool> labelled;
  std::vector<SoundingDatumArea> datums;
  std::vector<DepthAreaEntry> depths;
  std::vector<TileFeature> out;
  // Current source feature.
  std::size_t index = 0;
  // The exact zoom from SCAMIN, if the feature has a usable one; min_zoom is the same limit
  // rounded down and clamped. zoom_rule sets both anew for each feature, and emit reads them.
  std::optional<double> minz;
  std::uint8_t min_zoom = 0;

  Converter(const ChartCell& c, std::uint8_t lo, std::uint8_t hi) : cell(c), cell_min(lo), cell_max(hi) {}

  static std::pair<std::int64_t, std::int64_t> position_key(GeoPoint p) {
    // Rounding to 1e-7 degree gives whole numbers that compare exactly, so coordinates that differ
    // only by tiny rounding errors generally get the same key.
    return {static_cast<std::int64_t>(std::round(p.x * 1e7)), static_cast<std::int64_t>(std::round(p.y * 1e7))};
  }

  void prepare() {
    double sum = 0;
    std::size_t n = 0;
    for (const ChartFeature& f : cell.features)
      if (f.geometry.kind == GeometryKind::point) {
        sum += f.geometry.point.y;
        ++n;
      }
    // The mean latitude of the point features stands for the whole cell. With no points cos_lat
    // stays 1, as at the equator. cos_lat_f is held at 0.05 or more because island_name divides by
    // it.
    if (n) cos_lat = std::cos(sum / static_cast<double>(n) * kPi / 180.0);
    cos_lat_f = std::max(cos_lat, 0.05);
    // Takes the nearest power of two times 2000, never below 2000. A scale of 50000 gives 8000 /
    // 2000 = 4 and so 8000; 80000 gives 6.4, whose log2 of 2.68 rounds to 3, and so 16000. Cells
    // of similar scale thus mostly share the same arrow spacing.
    scale_step = std::exp2(std::round(std::log2(std::max(cell.scale * 0.16, 2000.0) / 2000.0))) * 2000.0;

    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::string>> groups;
    for (const ChartFeature& f : cell.features)
      if (f.class_acronym && *f.class_acronym == "LIGHTS" && f.geometry.kind == GeometryKind::point) {
        std::string d = light_description(f);
        auto& g = groups[position_key(f.geometry.point)];
        // Lights at one position that read alike are listed once. The sort below makes the joined
        // text independent of their order in the cell.
        if (!d.empty() && std::find(g.begin(), g.end(), d) == g.end()) g.push_back(std::move(d));
      }
    for (auto& [key, g] : groups) {
      std::sort(g.begin(), g.end());
      std::string text;
      for (const std::string& d : g) {
        if (!text.empty()) text += '\n';
        text += d;
      }
      light_text[key] = std::move(text);
    }

    std::map<std::pair<std::string, std::string>, double> largest;
    // -1 marks a feature that takes no part: another class, no area, no rings or a blank name. It
    // keeps such features from being labelled below.
    std::vector<double> sizes(cell.features.size(), -1);
    std::vector<std::pair<std::string, std::string>> keys(cell.features.size());
    for (std::size_t i = 0; i < cell.features.size(); ++i) {
      const ChartFeature& f = cell.features[i];
      if (!f.class_acronym || f.geometry.kind != GeometryKind::area || f.geometry.parts.empty()) continue;
      const std::string& c = *f.class_acronym;
      if (c != "SEAARE" && c != "LNDRGN" && c != "BUAARE" && c != "LNDARE") continue;
      const std::string* name = find_attr(f, "OBJNAM");
      if (!name || trim_white_space(*name).empty()) continue;
      keys[i] = {c, std::string(trim_white_space(*name))};
      sizes[i] = ring_area(f.geometry.parts[0]);
      double& l = largest[keys[i]];
      l = std::max(l, sizes[i]);
    }
    labelled.assign(cell.features.size(), false);
    // Of the areas with the same class and name, those with at least a quarter of the largest
    // one's size keep their label. With sizes 10, 3 and 2, 4 × 3 reaches 10 and 4 × 2 does not, so
    // the third gets none.
    for (std::size_t i = 0; i < cell.features.size(); ++i)
      if (sizes[i] >= 0 && largest[keys[i]] <= 4 * sizes[i]) labelled[i] = true;

    datums = sounding_datum_areas(cell);
    depths = depth_area_entries(cell.features);
  }

  bool tidal_at(GeoPoint p) const {
    std::uint8_t d = sounding_datum_at(datums, cell.sounding_datum, p);
    return d == 12 || d == 15;
  }

  // Feature number and zoom limits come from the current state, not from arguments, so zoom_rule
  // must have run for this feature first. Parts and properties are taken by value: a caller that
  // still needs them passes a copy.
  void emit(std::uint8_t layer, ShapeKind shape, GeoParts parts, Properties props) {
    TileFeature t;
    t.shape = shape;
    t.parts = std::move(parts);
    t.props = finish_properties(std::move(props), minz);
    t.layer = layer;
    t.feature = index;
    t.minzoom = min_zoom;
    t.maxzoom = cell_max;
    out.push_back(std::move(t));
  }
  void emit_point(std::uint8_t layer, GeoPoint p, Properties props) { emit(layer, ShapeKind::points, {{p}}, std::move(props)); }

  // Point, lines or polygon of a feature; nothing for soundings and none.
  static std::optional<std::pair<ShapeKind, GeoParts>> plain_shape(const ChartFeature& f) {
    switch (f.geometry.kind) {
      case GeometryKind::point: return std::make_pair(ShapeKind::points, GeoParts{{f.geometry.point}});
      case GeometryKind::lines: return std::make_pair(ShapeKind::lines, f.geometry.parts);
      case GeometryKind::area: return std::make_pair(ShapeKind::polygon, f.geometry.parts);
      default: return std::nullopt;
    }
  }

  // Turns SCAMIN into a zoom: at the equator 50000 gives log2(559082264 / 50000), about 13.45, so
  // min_zoom is 13 while minz keeps the fraction. PRCARE and TSSRON ignore SCAMIN and start at the
  // cell's lowest zoom, as do features without a positive value.
  void zoom_rule(const ChartFeature& f) {
    minz.reset();
    min_zoom = cell_min;
    const std::string& c = *f.class_acronym;
    if (c == "PRCARE" || c == "TSSRON") return;
    auto scamin = attr_number(f, "SCAMIN");
    // Written as a negated comparison so that NaN is turned away together with zero and negative
    // values.
    if (!scamin || !(*scamin > 0)) return;
    minz = std::log2(cos_lat * 559082264.0 / *scamin);
    double fl = std::floor(std::max(*minz, 0.0));
    // The clamp to 255 comes before the cast, since a larger double would not fit the byte.
    min_zoom = static_cast<std::uint8_t>(std::max<double>(cell_min, std::min(255.0, fl)));
  }

  // Returns true once the feature is dealt with, and convert_one then stops. A listed class with
  // another geometry, such as LNDARE as lines, returns false and goes on to the later tests.
  bool depth_and_land(const ChartFeature& f) {
    const std::string& c = *f.class_acronym;
    const ChartGeometry& g = f.geometry;
    if (c == "DEPARE" && g.kind == GeometryKind::area) {
      Properties p{{"drval1", attr_number(f, "DRVAL1").value_or(0)}, {"drval2", attr_number(f, "DRVAL2").value_or(0)}};
      // The whole area is judged by the datum at its label point alone. If no such point is found,
      // the property is left out.
      if (auto lp = polygon_label_point(g.parts); lp && tidal_at(*lp)) p.emplace_back("tidal", std::int64_t{1});
      emit(kDepare, ShapeKind::polygon, g.parts, std::move(p));
      return true;
    }
    if (c == "DRGARE" && g.kind == GeometryKind::area) {
      double d1 = attr_number(f, "DRVAL1").value_or(0);
      // A missing DRVAL2 falls back to DRVAL1 here, so the range is not upside down; for DEPARE
      // above it falls back to 0.
      emit(kDepare, ShapeKind::polygon, g.parts, {{"drval1", d1}, {"drval2", attr_number(f, "DRVAL2").value_or(d1)}});
      return true;
    }
    if (c == "LNDARE" && g.kind == GeometryKind::point) {
      emit_point(kLndare, g.point, {});
      return true;
    }
    if (c == "LNDARE" && g.kind == GeometryKind::area) {
      emit(kLndare, ShapeKind::polygon, g.parts, {});
      island_name(f);
      return true;
    }
    if (c == "DEPCNT" && g.kind == GeometryKind::lines) {
      Properties p;
      if (auto v = attr_number(f, "VALDCO")) p.emplace_back("valdco", *v);
      emit(kDepcnt, ShapeKind::lines, g.parts, std::move(p));
      return true;
    }
    if (c == "COALNE" && g.kind == GeometryKind::lines) {
      emit(kCoalne, ShapeKind::lines, g.parts, {});
      return true;
    }
    if (c == "SOUNDG" && g.kind == GeometryKind::soundings) {
      // Each sounding becomes a point feature of its own, with its own tidal test, but all share
      // the feature number and zoom limits of their source.
      for (const auto& s : g.soundings) {
        GeoPoint p{s[0], s[1]};
        Properties props{{"depth", s[2]}};
        if (tidal_at(p)) props.emplace_back("tidal", std::int64_t{1});
        emit_point(kSoundg, p, std::move(props));
      }
      return true;
    }
    return false;
  }

  // Adds a name point for a land area if its name holds one of the island words as a whole word,
  // so "Iceland" does not match. It fills the output directly instead of through emit because the
  // label has its own starting zoom.
  void island_name(const ChartFeature& f) {
    const std::string* name = find_attr(f, "OBJNAM");
    if (!name || trim_white_space(*name).empty()) return;
    std::string_view t = trim_white_space(*name);
    bool island = false;
    for (const std::string& w : words_of(t))
      if (w == "isle" || w == "isles" || w == "islet" || w == "island" || w == "islets" || w == "islands") island = true;
    // prepare sets labelled only for areas that have a first ring, so this test also makes the
    // read of parts[0] below valid.
    if (!island || !labelled[index]) return;
    auto lp = polygon_label_point(f.geometry.parts);
    if (!lp) return;
    auto box = parts_bbox(GeoParts{f.geometry.parts[0]});
    double e = std::max(cos_lat * (box[2] - box[0]), box[3] - box[1]) / cos_lat_f;
    // The smaller the island, the later its label: an extent e of 0.1 gives log2(28800 / 51.2),
    // about 9.14, and half that extent gives one zoom more. An extent of zero gives 30. SCAMIN can
    // only raise the result, never lower it.
    double z = e > 0 ? std::max(std::log2(28800.0 / (e * 512.0)), 0.0) : 30.0;
    double m = std::max(z, minz.value_or(0.0));
    double label = std::max<double>(cell_min, std::min(255.0, std::floor(std::max(m, 0.0))));
    // A label that would start above the cell's highest zoom could not be seen, so none is made.
    if (label > cell_max) return;
    TileFeature r;
    r.shape = ShapeKind::points;
    r.parts = {{*lp}};
    r.props = {{"name", substitute_names(t)}, {"kind", std::string("land")}, {"conspicuous", false}, {"minz", m}};
    r.layer = kNames;
    r.feature = index;
    r.minzoom = static_cast<std::uint8_t>(label);
    r.maxzoom = cell_max;
    out.push_back(std::move(r));
  }

  // Both optionals are read unchecked: convert_one calls this only for points whose class
  // classify_mark knows, and mark_symbol_of fails only where that look-up does.
  void mark(const ChartFeature& f) {
    auto sym = mark_symbol_of(f);
    auto mc = classify_mark(*f.class_acronym);
    Properties p{{"kind", std::string(mc->kind)},
                 {"cat", std::string(mc->category)},
                 {"catlam", attr_int(f, "CATLAM")},
                 {"catcam", attr_int(f, "CATCAM")},
                 {"colour", colour_code_at(f, 0)},
                 {"colour2", colour_code_at(f, 1)},
                 {"shape", attr_int(f, mc->shape_attr)},
                 {"icon", mark_icon_name(*sym)}};
    if (const std::string* n = find_attr(f, "OBJNAM")) p.emplace_back("name", substitute_names(*n));
    emit_point(kMarks, f.geometry.point, std::move(p));
  }

  // The first light at a position carries the joined text of all lights there. Later ones at the
  // same place still give a point with their colour, but with an empty desc, so the text is not
  // repeated.
  void light(const ChartFeature& f) {
    auto key = position_key(f.geometry.point);
    std::string desc;
    if (light_used.insert(key).second) {
      auto it = light_text.find(key);
      if (it != light_text.end()) desc = it->second;
    }
    emit_point(kLights, f.geometry.point, {{"colour", colour_code_at(f, 0)}, {"desc", std::move(desc)}});
  }

  void danger(const ChartFeature& f) {
    auto shape = plain_shape(f);
    if (!shape) return;
    const std::string& c = *f.class_acronym;
    Properties p{{"kind", std::string(c == "UWTROC" ? "rock" : c == "WRECKS" ? "wreck" : "obstruction")},
                 {"watlev", attr_int(f, "WATLEV")},
                 {"cat", attr_int(f, c == "WRECKS" ? "CATWRK" : "CATOBS")}};
    if (auto v = attr_number(f, "VALSOU")) p.emplace_back("depth", *v);
    // Only points get the depth of the water around them. It is left out where no depth area holds
    // the point, so a reader can tell unknown from 0.
    if (shape->first == ShapeKind::points)
      if (auto d = shallowest_depth_at(depths, f.geometry.point)) p.emplace_back("area", *d);
    emit(kDangers, shape->first, std::move(shape->second), std::move(p));
  }

  void structure(const ChartFeature& f) {
    auto shape = plain_shape(f);
    if (!shape) return;
    emit(kStructures, shape->first, std::move(shape->second),
         {{"kind", structure_kind(f)}, {"watlev", attr_int(f, "WATLEV")}});
  }

  void overhead(const ChartFeature& f) {
    auto shape = plain_shape(f);
    if (!shape) return;
    const std::string& c = *f.class_acronym;
    const char* kind = c == "BRIDGE" ? "bridge" : c == "CBLOHD" ? "cable" : c == "PIPOHD" ? "pipe"
                       : c == "CONVYR" ? "conveyor" : "pylon";
    Properties p{{"kind", std::string(kind)}};
    if (auto clr = overhead_clearance(f)) p.emplace_back("clr", *clr);
    if (c == "BRIDGE" && bridge_opens(f)) {
      p.emplace_back("opening", true);
      if (auto v = attr_number(f, "VERCOP")) p.emplace_back("clr_open", *v);
    }
    if (c == "CBLOHD") {
      std::int64_t cat = attr_int(f, "CATCBL");
      if (cat == 1 || cat == 3) p.emplace_back("power", true);
    }
    if (attr_int(f, "CONRAD") == 1) p.emplace_back("radar", true);
    bool labelled_kind = std::any_of(p.begin(), p.end(), [](const auto& kv) {
      return kv.first == "opening" || kv.first == "radar" || kv.first == "clr";
    });
    // A label point is made only if there is a clearance, an opening span or a radar mark to show;
    // power alone is not enough. It gets a copy of p and must come before the last emit, which
    // moves both shape and properties away.
    if (labelled_kind)
      if (auto a = label_anchor(shape->first, shape->second)) emit_point(kOverheadLabel, *a, p);
    emit(kOverhead, shape->first, std::move(shape->second), std::move(p));
  }

  void place_name(const ChartFeature& f) {
    const std::string* name = find_attr(f, "OBJNAM");
    if (!name || trim_white_space(*name).empty()) return;
    const std::string& c = *f.class_acronym;
    std::optional<GeoPoint> at;
    // Areas need the labelled flag, so the small pieces of a divided sea or town stay without a
    // name. Points are named regardless of it. A LNDMRK drawn as an area gets no name at all.
    if (f.geometry.kind == GeometryKind::area && c != "LNDMRK" && labelled[index]) {
      at = polygon_label_point(f.geometry.parts);
    } else if (f.geometry.kind == GeometryKind::point) {
      at = f.geometry.point;
    }
    if (!at) return;
    const char* kind = c == "SEAARE" ? "sea" : c == "LNDRGN" ? "land" : c == "BUAARE" ? "town" : "landmark";
    emit_point(kNames, *at,
               {{"name", substitute_names(trim_white_space(*name))}, {"kind", std::string(kind)},
                {"conspicuous", attr_int(f, "CONVIS") == 1}});
  }

  // Places arrows in rows across the lane, starting near its label point and going both ways until
  // a row leaves the polygon. An empty result means no label point or no row that fits.
  std::vector<GeoPoint> lane_arrows(const ChartFeature& f, double orient) {
    std::vector<GeoPoint> fwd, back;
    auto p0 = polygon_label_point(f.geometry.parts);
    if (!p0) return fwd;
    // The bearing is rounded to 10 degrees, so 47 becomes 50. It is counted clockwise from north,
    // which is why sine gives x and cosine y; cross is the same direction turned 90 degrees to the
    // right.
    double d = std::round(orient / 10) * 10 * kPi / 180.0;
    GeoPoint along{std::sin(d), std::cos(d)}, cross{std::cos(d), -std::sin(d)};
    // Mercator metres grow by 1 / cos(latitude), so the step is widened to match: at 60 degrees
    // 2000 becomes 4000. The latitude is rounded to whole degrees, so lanes near each other can
    // share a step, and 0.01 keeps the divisor off zero near the poles.
    double spacing = scale_step / std::max(std::cos(std::round(p0->y) * kPi / 180.0), 0.01);
    GeoPoint m0 = mercator_metres(*p0);
    auto segs = mercator_segments(f.geometry.parts);
    double s = along.x * m0.x + along.y * m0.y;
    // Rows lie on multiples of spacing counted from the projection's origin, not from the label
    // point, so lanes with the same bearing and step line up. With spacing 2000 and s 5300, k is
    // 2: forward rows start at t = 700, backward ones at -1300.
    double k = std::floor(s / spacing);
    auto run = [&](bool forward, std::vector<GeoPoint>& pts) {
      for (int i = 0; i < 200; ++i) {
        double t = forward ? spacing * (k + 1 + i) - s : spacing * (k - i) - s;
        GeoPoint c{m0.x + t * along.x, m0.y + t * along.y};
        std::vector<double> ms = ray_crossings(segs, c, cross);
        std::sort(ms.begin(), ms.end());
        std::optional<double> mid;
        // The sorted crossings pair up as entry and exit. The stretch that holds 0, the point on
        // the centre line, is chosen and the arrow is moved to its middle.
        for (std::size_t j = 0; j + 1 < ms.size(); j += 2)
          if (ms[j] <= 0 && 0 <= ms[j + 1]) {
            mid = (ms[j] + ms[j + 1]) / 2;
            break;
          }
        // The run ends at the first row whose centre is outside and does not look for the lane
        // beyond a gap. The loop's limit of 200 rows bounds the work for very long lanes.
        if (!mid) return;
        GeoPoint deg = mercator_degrees({c.x + *mid * cross.x, c.y + *mid * cross.y});
        if (!point_in_polygon(f.geometry.parts, deg.x, deg.y)) return;
        pts.push_back(deg);
      }
    };
    run(true, fwd);
    run(false, back);
    fwd.insert(fwd.end(), back.begin(), back.end());
    return fwd;
  }

  // Cuts out the segments whose middle lies where the shallowest depth is 180 or more; segments
  // with no known depth stay. If B to C is deep in a line A, B, C, D, the pieces A to B and C to D
  // remain. The result may be empty.
  GeoParts depth_filtered(const GeoParts& lines) {
    GeoParts pieces;
    for (const GeoPart& line : lines) {
      GeoPart cur;
      auto close = [&] {
        if (cur.size() >= 2) pieces.push_back(std::move(cur));
        cur.clear();
      };
      for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        GeoPoint mid{(line[i].x + line[i + 1].x) / 2, (line[i].y + line[i + 1].y) / 2};
        auto depth = shallowest_depth_at(depths, mid);
        bool keep = !depth || *depth < 180;
        if (!keep) {
          close();
          continue;
        }
        if (cur.empty()) cur.push_back(line[i]);
        cur.push_back(line[i + 1]);
      }
      close();
    }
    return pieces;
  }

  // Makes up to three kinds of output: symbol points, edges of traffic areas, and the shape
  // itself. A point feature yields its symbol only, so one whose kind has no symbol yields
  // nothing.
  void area(const ChartFeature& f, const std::string& kind) {
    ShapeKind shape;
    GeoParts parts;
    switch (f.geometry.kind) {
      case GeometryKind::point: shape = ShapeKind::points; parts = {{f.geometry.point}}; break;
      case GeometryKind::lines:
        shape = ShapeKind::lines;
        parts = kind == "submarine cable" || kind == "submarine pipeline" ? depth_filtered(f.geometry.parts)
                                                                         : f.geometry.parts;
        // A cable or pipeline that lies wholly in deep water has no pieces left, so it gets
        // neither a line nor a symbol.
        if (parts.empty()) return;
        break;
      case GeometryKind::area: shape = ShapeKind::polygon; parts = f.geometry.parts; break;
      default: return;
    }
    auto orient = attr_number(f, "ORIENT");
    Properties p{{"kind", kind}};
    if (orient) p.emplace_back("orient", *orient);
    std::optional<std::string> symbol;
    if (kind == "anchorage") symbol = "ar-anchor";
    else if (kind == "cable area" || kind == "pipeline area") symbol = "ar-cable";
    else if (kind == "roundabout" || kind == "precautionary") symbol = "ar-precaution";
    else if (kind == "marine farm") symbol = "ar-fish";
    else if (kind == "tss lane") { if (orient) symbol = "ar-arrow"; }
    else if (kind == "restricted" || kind == "caution" || kind == "military" || kind == "dumping ground" ||
             kind == "inshore traffic zone") {
      auto codes = restriction_codes(f);
      auto has = [&](std::int64_t a, std::int64_t b) {
        return std::any_of(codes.begin(), codes.end(), [&](std::int64_t v) { return v == a || v == b; });
      };
      // The order decides when several codes are present: RESTRN "1,7" gives ar-entry-no, because
      // 7 and 8 are tested before 1 and 2. ar-info is left for restricted areas with no readable
      // code.
      if (has(7, 8)) symbol = "ar-entry-no";
      else if (has(1, 2)) symbol = "ar-anchor-no";
      else if (kind == "restricted") symbol = codes.empty() ? "ar-info" : "ar-caution";
      else symbol = "ar-caution";
    }
    if (symbol) {
      p.emplace_back("symbol", *symbol);
      std::vector<GeoPoint> labels;
      // A lane polygon with a direction gets all its arrows as one feature of many points. If
      // lane_arrows finds no place there is no label, and the single anchor below is not tried
      // instead.
      if (kind == "tss lane" && shape == ShapeKind::polygon && orient) {
        labels = lane_arrows(f, *orient);
      } else if (auto a = label_anchor(shape, parts)) {
        labels.push_back(*a);
      }
      if (!labels.empty()) emit(kAreasLabel, ShapeKind::points, {std::move(labels)}, p);
    }
    if (shape == ShapeKind::points) return;
    if (shape == ShapeKind::polygon && (kind == "separation zone" || kind == "roundabout" || kind == "tss lane")) {
      GeoParts edges;
      for (const GeoPart& ring : parts) {
        GeoPart cur;
        auto close = [&] {
          if (cur.size() >= 2) edges.push_back(std::move(cur));
          cur.clear();
        };
        for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
          // Edges that run along a meridian or a parallel, to within 1e-7 degree, are left out of
          // the edge lines, and the line is broken there. The polygon emitted afterwards still has
          // them.
          bool keep = std::fabs(ring[i + 1].x - ring[i].x) >= 1e-7 && std::fabs(ring[i + 1].y - ring[i].y) >= 1e-7;
          if (!keep) {
            close();
            continue;
          }
          if (cur.empty()) cur.push_back(ring[i]);
          cur.push_back(ring[i + 1]);
        }
        close();
      }
      if (!edges.empty()) emit(kAreas, ShapeKind::lines, std::move(edges), {{"kind", std::string("lane edge")}});
    }
    emit(kAreas, shape, std::move(parts), std::move(p));
  }

  // Tries the classes in order, and the first match ends it. A feature without a class, or one
  // that nothing matches, gives no output.
  void convert_one(const ChartFeature& f) {
    if (!f.class_acronym) return;
    const std::string& c = *f.class_acronym;
    // Must come before any method that emits, or the feature would take over the zoom limits of
    // the one before it.
    zoom_rule(f);
    if (is_six_letter(c) && depth_and_land(f)) return;
    if (f.geometry.kind == GeometryKind::point && classify_mark(c)) {
      mark(f);
      return;
    }
    if (!is_six_letter(c)) return;
    if (c == "UWTROC" || c == "WRECKS" || c == "OBSTRN") return danger(f);
    if (c == "SEAARE" || c == "LNDRGN" || c == "BUAARE" || c == "LNDMRK") return place_name(f);
    if (c == "BRIDGE" || c == "CBLOHD" || c == "PIPOHD" || c == "CONVYR" || c == "PYLONS") return overhead(f);
    // Inside this function the set hides the layer constant of the same name, which structure
    // passes to emit.
    static const std::set<std::string, std::less<>> kStructures{"SLCONS", "PONTON", "FLODOC", "HULKES", "CAUSWY",
                                                                "DRYDOC", "DAMCON", "GATCON", "MORFAC", "PILPNT"};
    if (kStructures.count(c)) return structure(f);
    // The kind is looked up only after the more specific classes above, and area receives its text
    // instead of the class.
    if (auto kind = area_kind(c)) return area(f, *kind);
    if (c == "LIGHTS" && f.geometry.kind == GeometryKind::point) return light(f);
  }
};

}  // namespace

std::vector<TileFeature> convert_cell_features(const ChartCell& cell, std::uint8_t min_zoom, std::uint8_t max_zoom) {
  Converter conv(cell, min_zoom, max_zoom);
  conv.prepare();
  // The loop counts in the converter's own index, because emit stores it as the feature number and
  // the label tests use it to look up labelled.
  for (conv.index = 0; conv.index < cell.features.size(); ++conv.index) conv.convert_one(cell.features[conv.index]);
  // A member is not moved out by a plain return, so without the move the whole list would be
  // copied.
  return std::move(conv.out);
}

}  // namespace navorin
