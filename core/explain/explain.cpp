/*
 * Turns the chart features around a spot into titled explanations, depth and clearance readings,
 * and JSON text. explain_spot loads the features, contours and depth area, then passes them to
 * explain_features for the entries and to explain_depth_and_safety for the readings. Both work on
 * the same feature list and context, and the readings reuse the titles made by the explain
 * functions so that labels agree with entries. explain_section_json is a separate last step that
 * writes a finished answer.
 */
#include "explain/explain.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "enc/enc.h"
#include "style/style.h"
#include "tiles/tiles.h"
#include "base/base.h"

namespace navorin {

namespace {

// The result is a view into the caller's text, which must outlive it.
std::string_view trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<double> prop_number(const ExplainFeature& f, const char* key) {
  auto it = f.props.find(key);
  if (it == f.props.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// Swatch, icon, callout and warning are not compared, so entries that differ only in those count
// as the same.
bool same_lines(const Explanation& a, const Explanation& b) {
  return a.title == b.title && a.name == b.name && a.lines == b.lines;
}

// The sign is dropped here and carried by the hemisphere letter alone. The width pads the degrees
// with zeros, so 5 becomes 05 for a latitude and 005 for a longitude.
std::string minutes_text(double v, int width, const char* hemisphere) {
  double a = std::fabs(v);
  double d = std::trunc(a);
  double m = std::round((a - d) * 60 * 1000) / 1000;
  // Rounding can reach a full 60 minutes, so it must come before this carry: 33.999995 gives
  // 60.000 minutes and prints as 34 degrees 00.000 instead of 33 degrees 60.000.
  if (m >= 60) d += 1, m -= 60;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%0*d\xC2\xB0%06.3f\xE2\x80\xB2 %s", width, static_cast<int>(d), m, hemisphere);
  return buf;
}

}  // namespace

Swatch area_swatch(std::optional<std::pair<std::string, double>> fill, std::optional<std::string> line,
                   std::vector<double> dash, double width, double opacity) {
  Swatch s;
  if (fill) s.fill = fill->first, s.fill_opacity = fill->second;
  s.line = std::move(line);
  s.dash = std::move(dash);
  s.width = width;
  s.opacity = opacity;
  return s;
}

std::string upper_first(std::string_view text) {
  std::string out(text);
  // Titles and sentences are built from ASCII words; other first letters stay as charted.
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

// Accepts an optional sign and digits with blanks around them, and nothing else: "3.5", "12a" and
// a lone "-" give nullopt.
std::optional<std::int64_t> parse_int(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  bool neg = false;
  if (text[0] == '+' || text[0] == '-') {
    neg = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  // from_chars does not accept a leading plus, so only a minus is put back. Parsing it together
  // with the digits lets the lowest 64-bit value through, and a number out of range ends as
  // nullopt.
  std::string digits = (neg ? "-" : "") + std::string(text);
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
  return v;
}

// Items that are empty or not integers are skipped without ending the list, so "4, ,x,7" gives 4
// and 7. Order and duplicates are kept.
std::vector<std::int64_t> attr_list(const ExplainFeature& f, const char* key) {
  auto t = attr_text(f, key);
  if (!t) return {};
  std::vector<std::int64_t> out;
  std::string_view s = *t;
  while (true) {
    auto comma = s.find(',');
    if (auto v = parse_int(s.substr(0, comma))) out.push_back(*v);
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

std::optional<std::string> feature_name(const ExplainFeature& f) {
  auto t = attr_text(f, "OBJNAM");
  if (!t) return std::nullopt;
  auto s = trim(*t);
  // A name made only of blanks counts as no name.
  if (s.empty()) return std::nullopt;
  return substitute_names(s);
}

std::vector<std::string> note_lines(const ExplainFeature& f) {
  std::vector<std::string> out;
  for (auto n : enc::status_notes(attr_list(f, "STATUS"))) out.emplace_back(n);
  if (auto inform = attr_text(f, "INFORM")) {
    auto s = trim(*inform);
    if (!s.empty()) out.push_back("Note: " + substitute_names(s));
  }
  return out;
}

// The longitude scale is taken at the first feature's latitude, so swapping the arguments can
// change the result slightly.
static double metres_between(const ExplainFeature& a, const ExplainFeature& b) {
  return geodesy::flat_distance_m(b.position.y, b.position.x, a.position.y, a.position.x, geodesy::lon_scale(a.position.y));
}

bool farther_than_2m(const ExplainFeature& f, const std::vector<const ExplainFeature*>& others) {
  for (auto* o : others) {
    double d = metres_between(f, *o);
    // A distance that is NaN does not count as near, and with no others to compare the answer is
    // true.
    if (!std::isnan(d) && d <= 2) return false;
  }
  return true;
}

std::string position_text(double lat, double lon) {
  // Exactly zero is shown as N and E.
  return minutes_text(lat, 2, lat < 0 ? "S" : "N") + "  " + minutes_text(lon, 3, lon < 0 ? "W" : "E");
}

// The order of the passes is the order of importance: only eight entries survive at the end, so
// marks, dangers and overhead objects push out lights and the sounding when a spot is crowded. The
// pointer lists refer into features, which must stay unchanged meanwhile.
std::vector<Explanation> explain_features(const std::vector<ExplainFeature>& features, const ExplainContext& ctx) {
  std::vector<Explanation> out;
  std::vector<const ExplainFeature*> marks, overhead;
  for (auto& f : features) {
    if (f.layer == "marks") marks.push_back(&f);
    if (f.layer == "overhead") overhead.push_back(&f);
  }
  for (auto* m : marks) out.push_back(explain_mark(*m, ctx, features));
  for (auto& f : features)
    if (f.layer == "dangers") out.push_back(explain_danger(f, ctx));
  auto has_clearance = [](const ExplainFeature& f) {
    return attr_number(f, "VERCLR").has_value() || attr_number(f, "VERCCL").has_value();
  };
  for (auto* o : overhead) {
    bool bridge = o->class_acronym == "BRIDGE";
    bool told_by_neighbour = false, bare_neighbour = false;
    for (auto* n : overhead) {
      // Looks for other BRIDGE objects from the same chart. If one span has a clearance and
      // another has none, only the first is explained, with a sentence about its neighbours; if no
      // span has one, each is explained by itself.
      if (n == o || n->class_acronym != "BRIDGE" || n->chart_name != o->chart_name) continue;
      if (has_clearance(*n)) told_by_neighbour = true;
      else bare_neighbour = true;
    }
    if (bridge && !has_clearance(*o) && told_by_neighbour) continue;
    auto e = explain_overhead(*o, overhead, ctx.depth_unit, ctx.mast_height);
    if (bridge && has_clearance(*o) && bare_neighbour) e.lines.push_back("Its fixed spans beside it have no clearance charted.");
    out.push_back(std::move(e));
  }
  for (auto& f : features)
    if (f.layer == "structures") out.push_back(explain_structure(f));
  for (auto& f : features)
    if (f.layer == "areas") out.push_back(explain_area(f));
  // A light within 2 m of a mark gets no entry of its own.
  for (auto& f : features)
    if (f.layer == "lights" && farther_than_2m(f, marks)) out.push_back(explain_light(f, ctx));
  for (auto& f : features)
    if (f.layer == "soundg") {
      out.push_back(explain_sounding(f, ctx));
      break;
    }
  std::vector<Explanation> kept;
  // Compares with the last kept entry only, so A, A, B, A becomes A, B, A. Repeats go before the
  // cut to eight so that they do not use up places.
  for (auto& e : out)
    if (kept.empty() || !same_lines(kept.back(), e)) kept.push_back(std::move(e));
  if (kept.size() > 8) kept.resize(8);
  return kept;
}

ExplainAnswer explain_spot(const std::string& path, DepthUnit unit, double lat, double lon, double zoom,
                           double radius_m, double safety_depth, double mast_height) {
  ExplainAnswer a;
  auto features = features_near(path, lon, lat, zoom, std::clamp(radius_m, 1.0, 5000.0));
  // No result at all is different from an empty list: it returns just the note, while an empty
  // list carries on and can still give a reading from the depth area.
  if (!features) {
    a.note = kChartsPreparingNote;
    return a;
  }
  ExplainContext ctx{safety_depth, pick_contour(read_contours(path), safety_depth), mast_height, unit};
  std::optional<DepthArea> area;
  if (auto d = depth_area_at(path, lon, lat)) area = *d;
  a.entries = explain_features(*features, ctx);
  a.readings = explain_depth_and_safety(*features, ctx, area);
  return a;
}

Explanation explain_sounding(const ExplainFeature& f, const ExplainContext& ctx) {
  Explanation e;
  double depth = prop_number(f, "depth").value_or(0);
  // A missing or non-finite depth is handled as 0 m, which keeps the text printable and still
  // warns for any safety depth above 0.
  if (!std::isfinite(depth)) depth = 0;
  auto phrase = depth_datum_phrase(f.datum);
  // A negative depth is a height that dries, so -1.2 is shown as 1.2 with the sign turned into
  // words.
  if (depth < 0) {
    auto d = format_depth(ctx.depth_unit, -depth);
    e.title = "Dries " + d;
    e.lines.push_back(d + " above the water" + phrase);
  } else {
    auto d = format_depth(ctx.depth_unit, depth);
    e.title = "Depth " + d;
    e.lines.push_back(d + phrase);
  }
  // Compared in metres, as charted: never a converted value against a converted value.
  if (depth < ctx.safety_depth) {
    e.lines.push_back("Shallower than your safety depth (" + format_depth(ctx.depth_unit, ctx.safety_depth) + ").");
    e.warning = true;
  }
  return e;
}

std::vector<ExplainReading> explain_depth_and_safety(const std::vector<ExplainFeature>& features,
                                                     const ExplainContext& ctx, const std::optional<DepthArea>& area) {
  std::vector<ExplainReading> out;
  auto mllw = [](int d) { return d == 12 || d == 15; };
  // A depth area on another datum stops all readings. With no area at all, dangers and the
  // sounding are still read, but clearances are not.
  if (area && !mllw(area->datum)) return out;
  for (auto& f : features) {
    if (f.layer != "dangers") continue;
    auto v = attr_number(f, "VALSOU");
    if (!v || !mllw(f.datum)) continue;
    ExplainReading r;
    r.kind = ExplainReading::Kind::depth;
    r.value = *v;
    r.label = explain_danger(f, ctx).title;
    r.datum = f.datum;
    out.push_back(r);
  }
  bool sounding = false;
  for (auto& f : features) {
    if (f.layer != "soundg") continue;
    if (auto d = prop_number(f, "depth"); d && mllw(f.datum)) {
      ExplainReading r;
      r.value = *d;
      r.datum = f.datum;
      out.push_back(r);
      sounding = true;
    }
    // Only the first sounding is considered; if it has no depth or fails the datum test, the area
    // reading below takes its place.
    break;
  }
  if (!area) return out;
  std::vector<const ExplainFeature*> overhead;
  for (auto& f : features)
    if (f.layer == "overhead") overhead.push_back(&f);
  for (auto* o : overhead) {
    // The attribute depends on the class. An opening bridge uses VERCCL before VERCLR, so 3 and 20
    // give 3; CBLOHD uses VERCSA before VERCLR; PYLONS gives no reading.
    std::optional<double> c;
    if (o->class_acronym == "PYLONS") {
    } else if (o->class_acronym == "BRIDGE") {
      auto catbrg = attr_text(*o, "CATBRG"), verccl = attr_text(*o, "VERCCL");
      if (is_opening_bridge(catbrg ? &*catbrg : nullptr, verccl ? &*verccl : nullptr)) {
        c = attr_number(*o, "VERCCL");
        if (!c) c = attr_number(*o, "VERCLR");
      } else {
        c = attr_number(*o, "VERCLR");
      }
    } else if (o->class_acronym == "CBLOHD") {
      c = attr_number(*o, "VERCSA");
      if (!c) c = attr_number(*o, "VERCLR");
    } else {
      c = attr_number(*o, "VERCLR");
    }
    if (!c) continue;
    ExplainReading r;
    r.kind = ExplainReading::Kind::clearance;
    r.value = *c;
    r.label = explain_overhead(*o, overhead, ctx.depth_unit, ctx.mast_height).title;
    // Clearances carry their own vertical datum, which is passed on without the test applied to
    // depths.
    r.datum = o->vertical_datum;
    out.push_back(r);
  }
  // The area's range stands in only when no sounding was added; readings from dangers do not
  // suppress it.
  if (!sounding) {
    ExplainReading r;
    r.kind = ExplainReading::Kind::area;
    r.value = area->drval1;
    r.drval2 = area->drval2;
    r.datum = area->datum;
    out.push_back(r);
  }
  return out;
}

static void write_swatch(JsonWriter& w, const Swatch& s) {
  w.begin_object().member("shape", s.shape).member("fill", s.fill).member("fill_opacity", s.fill_opacity);
  w.member("line", s.line).member("width", s.width).key("dash").begin_array();
  for (double d : s.dash) w.number(d);
  w.end_array().member("opacity", s.opacity).member("wave", s.wave).end_object();
}

void write(JsonWriter& w, const Explanation& e) {
  w.begin_object().member("title", e.title).member("name", e.name);
  w.key("lines").texts(e.lines);
  w.key("callout").texts(e.callout);
  // The key is written in both cases, so an entry without a swatch shows null instead of lacking
  // the member.
  w.key("swatch");
  if (e.swatch)
    write_swatch(w, *e.swatch);
  else
    w.null();
  w.member("icon", e.icon).member("warning", e.warning).end_object();
}

// Members appear in the order of these calls, and each begin needs its matching end. The readings
// in the answer are not written here.
std::string explain_section_json(std::uint64_t seq, double lat, double lon, const ExplainAnswer& a) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().member("seq", seq).member("lat", lat).member("lon", lon).member("position", position_text(lat, lon));
  w.key("entries").begin_array();
  for (auto& e : a.entries) write(w, e);
  w.end_array().member("note", a.note).end_object();
  return out;
}

}  // namespace navorin
