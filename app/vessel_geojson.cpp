/*
 * Writes the GeoJSON texts for the own ship and for other ships, from either of two JSON types,
 * Json and Value. Small overloads such as isNumber, textOf and fieldsOf hide the difference, so
 * that the templates ownShip and shipFeatures serve both. Writer appends to one string and leaves
 * commas and key order to its callers. shipFeatures can also report where the coordinate pairs lie
 * in its text; rewriteShipPairs uses those spans to put in new positions and copy the rest.
 */
#include "vessel_geojson.h"

#include <boost/json/serialize.hpp>

#include "base/base.h"

// The texts are written straight out, members in ascending key order, so that they are the
// canonical text of the collection without building it first (they are rebuilt ten times a
// second with hundreds of ships).
namespace navorin::app {

namespace {

class Writer {
 public:
  std::string out;

  void raw(std::string_view s) { out.append(s); }
  // The key is not escaped, so it must be a plain literal; values from outside go through text.
  void key(std::string_view k) {
    out.push_back('"');
    out.append(k);
    out.append("\":");
  }
  void number(double v) { append_json_number(out, v); }
  void text(std::string_view s) { append_json_string(out, s); }
  void boolean(bool b) { out.append(b ? "true" : "false"); }
  template <typename J>
  void pair(const J& position) {
    // GeoJSON puts longitude before latitude.
    out.push_back('[');
    number(numberAt(position, "lon"));
    out.push_back(',');
    number(numberAt(position, "lat"));
    out.push_back(']');
  }
  // {"geometry":{"coordinates":[lon,lat],"type":"Point"},"properties":{
  template <typename J>
  void beginPoint(const J& position) {
    raw("{\"geometry\":{\"coordinates\":");
    pair(position);
    raw(",\"type\":\"Point\"},\"properties\":{");
  }
  template <typename J>
  void beginLine(const J& from, const J& to) {
    raw("{\"geometry\":{\"coordinates\":[");
    pair(from);
    out.push_back(',');
    pair(to);
    raw("],\"type\":\"LineString\"},\"properties\":{");
  }
  // The same with the first pair copied from the text already written at `at`.
  template <typename J>
  void beginLineFrom(std::size_t at, std::size_t size, const J& to) {
    raw("{\"geometry\":{\"coordinates\":[");
    out.reserve(out.size() + size);  // the copy's source stays where it is
    out.append(out.data() + at, size);
    out.push_back(',');
    pair(to);
    raw("],\"type\":\"LineString\"},\"properties\":{");
  }
  void endFeature() { raw("},\"type\":\"Feature\"}"); }
  // Writes a comma before every element except the first; first must start as true.
  void separator(bool& first) {
    if (!first) out.push_back(',');
    first = false;
  }
};

// Lets callers look up members without testing the type first. The empty object is static, so the
// returned reference stays valid.
const Json& asObject(const Json& v) {
  static const Json empty = Json::object();
  return v.is_object() ? v : empty;
}
const Value& asObject(const Value& v) {
  static const Value empty = boost::json::object();
  return v.is_object() ? v : empty;
}

bool isNumber(const Json& v) { return v.is_number(); }
double toDouble(const Json& v) { return v.get<double>(); }
bool isNumber(const Value& v) { return v.is_number(); }
// Qualified on purpose: the plain name would find this same function and recurse without end.
double toDouble(const Value& v) { return navorin::app::toDouble(v); }
bool isObject(const Json& v) { return v.is_object(); }
bool isObject(const Value& v) { return v.is_object(); }
bool isEmpty(const Json& v) { return v.empty(); }
// get_object needs an object, so test with isObject first, as ownShip does for the position.
bool isEmpty(const Value& v) { return v.get_object().empty(); }

// A member's value as nlohmann writes it compactly (the mmsi is shown as the core sent it).
void appendCompact(std::string& out, const Json& v) { out += canonicalString(v); }
void appendCompact(std::string& out, const Value& v) {
  switch (v.kind()) {
    case boost::json::kind::int64: out += std::to_string(v.get_int64()); break;
    case boost::json::kind::uint64: out += std::to_string(v.get_uint64()); break;
    case boost::json::kind::double_: append_json_number(out, v.get_double()); break;
    case boost::json::kind::string:
      append_json_string(out, std::string_view(v.get_string().data(), v.get_string().size()));
      break;
    // Null, booleans, arrays and objects go through text into a Json, so that the same
    // canonicalString writes them as in the overload above. It is the slow path, and a ship
    // without an mmsi takes it, as its field is null.
    default: out += canonicalString(Json::parse(boost::json::serialize(v))); break;
  }
}

template <typename J>
std::string ownShip(const J& vessel) {
  Writer w;
  w.raw("{\"features\":[");
  const J& position = member(vessel, "position");
  // Without a position the collection is still valid, just with no features. With one there is the
  // boat, and a line and a mark as well if their end points are objects.
  if (isObject(position) && !isEmpty(position)) {
    const J& at = objectAt(position, "value");
    const J& orientation = objectAt(vessel, "orientation");
    w.beginPoint(at);
    w.key("deg");
    // -1 stands for an unknown direction.
    w.number(isEmpty(orientation) ? -1.0 : numberAt(orientation, "deg"));
    w.raw(",\"part\":\"boat\",");
    w.key("stale");
    w.boolean(boolAt(position, "stale"));
    w.raw(",");
    w.key("uncertain");
    w.boolean(boolAt(orientation, "uncertain"));
    w.endFeature();
    const J& cogEnd = member(vessel, "cog_line_end");
    if (isObject(cogEnd)) {
      w.raw(",");
      w.beginLine(at, cogEnd);
      w.raw("\"part\":\"cog\"");
      w.endFeature();
    }
    const J& mark = member(vessel, "cog_vector_end");
    if (isObject(mark)) {
      w.raw(",");
      w.beginPoint(mark);
      w.raw("\"part\":\"mark\"");
      w.endFeature();
    }
  }
  w.raw("],\"type\":\"FeatureCollection\"}");
  // out is a member of a local, which a plain return would copy; hence the explicit move.
  return std::move(w.out);
}

// The members of a ship that its features show.
template <typename J>
struct ShipFields {
  // The pointers refer into the ship, or to a lasting null, so they hold only while the ship
  // exists and is unchanged. fieldsOf leaves none of them null, and the code that reads them
  // relies on that without checking.
  const J* position = nullptr;
  const J* heading = nullptr;
  const J* cog = nullptr;
  const J* still = nullptr;
  const J* alarm = nullptr;
  const J* alarm_in_s = nullptr;
  const J* aton = nullptr;
  const J* virtual_aid = nullptr;
  const J* beacon = nullptr;
  const J* lost = nullptr;
  const J* mmsi = nullptr;
  const J* name = nullptr;
  const J* vector_end = nullptr;
  const J* ghost = nullptr;
};

ShipFields<Json> fieldsOf(const Json& ship) {
  ShipFields<Json> f;
  f.position = &member(ship, "position");
  f.heading = &member(ship, "heading_deg");
  f.cog = &member(ship, "cog_deg");
  f.still = &member(ship, "still");
  f.alarm = &member(ship, "alarm");
  f.alarm_in_s = &member(ship, "alarm_in_s");
  f.aton = &member(ship, "aton");
  f.virtual_aid = &member(ship, "virtual_aid");
  f.beacon = &member(ship, "beacon");
  f.lost = &member(ship, "lost");
  f.mmsi = &member(ship, "mmsi");
  f.name = &member(ship, "name");
  f.vector_end = &member(ship, "vector_end");
  f.ghost = &member(ship, "ghost");
  return f;
}

// One walk over the members (a ship has some forty), rather than a look-up for each field.
ShipFields<Value> fieldsOf(const Value& ship) {
  static const Value none;
  ShipFields<Value> f;
  // The ship must be an object here; shipFeatures makes sure of it through asObject.
  for (const auto& kv : ship.get_object()) {
    const std::string_view k(kv.key().data(), kv.key().size());
    const Value* v = &kv.value();
    // Sorting by length first means at most three comparisons per member, and none for most
    // lengths. A name must stand under its exact length, or it is never found: "cog_deg" under 7,
    // "alarm_in_s" under 10.
    switch (k.size()) {
      case 4:
        if (k == "aton") f.aton = v;
        else if (k == "lost") f.lost = v;
        else if (k == "mmsi") f.mmsi = v;
        else if (k == "name") f.name = v;
        break;
      case 5:
        if (k == "still") f.still = v;
        else if (k == "alarm") f.alarm = v;
        else if (k == "ghost") f.ghost = v;
        break;
      case 6: if (k == "beacon") f.beacon = v; break;
      case 7: if (k == "cog_deg") f.cog = v; break;
      case 8: if (k == "position") f.position = v; break;
      case 10:
        if (k == "vector_end") f.vector_end = v;
        else if (k == "alarm_in_s") f.alarm_in_s = v;
        break;
      case 11:
        if (k == "heading_deg") f.heading = v;
        else if (k == "virtual_aid") f.virtual_aid = v;
        break;
      default: break;
    }
  }
  // Members the ship lacks point to a static null, which the type tests then read as absent.
  for (const Value** p : {&f.position, &f.heading, &f.cog, &f.still, &f.alarm, &f.alarm_in_s, &f.aton, &f.virtual_aid,
                          &f.beacon, &f.lost, &f.mmsi, &f.name, &f.vector_end, &f.ghost})
    if (!*p) *p = &none;
  return f;
}

}  // namespace

bool isShipFeatureMember(std::string_view k) {
  // These are the same fourteen names that fieldsOf reads. A field added there must be added here
  // too, or this function will deny that the features depend on it.
  for (std::string_view m : {"position", "heading_deg", "cog_deg", "still", "alarm", "alarm_in_s", "aton", "virtual_aid",
                             "beacon", "lost", "mmsi", "name", "vector_end", "ghost"})
    if (k == m) return true;
  return false;
}

namespace {

bool isTrue(const Json& v) { return v.is_boolean() && v.get<bool>(); }
bool isTrue(const Value& v) { return v.is_bool() && v.get_bool(); }
std::string_view textOf(const Json& v) {
  return v.is_string() ? std::string_view(v.get_ref<const std::string&>()) : std::string_view();
}
std::string_view textOf(const Value& v) {
  return v.is_string() ? std::string_view(v.get_string().data(), v.get_string().size()) : std::string_view();
}

template <typename J>
const char* atonOf(const ShipFields<J>& f) {
  // The order of the tests matters: no number means no aid at all, and an aid that isn't virtual
  // is "real" whatever its type. Type 9 gives "north" only when virtual_aid is true.
  if (!isNumber(*f.aton)) return "";
  if (!isTrue(*f.virtual_aid)) return "real";
  switch (static_cast<long long>(toDouble(*f.aton))) {
    case 9: case 20: return "north";
    case 10: case 21: return "east";
    case 11: case 22: return "south";
    case 12: case 23: return "west";
    case 13: case 15: case 24: case 26: return "port";
    case 14: case 16: case 25: case 27: return "starboard";
    case 17: case 28: return "danger";
    case 18: case 29: return "safe";
    case 19: case 30: return "special";
    default: return "virtual";
  }
}

template <typename J>
void shipFeatures(Writer& w, const J& element, ShipPairSpans* spans = nullptr) {
  const J& ship = asObject(element);
  const ShipFields<J> f = fieldsOf(ship);
  const J& position = asObject(*f.position);
  const J& heading = *f.heading;
  const J& cog = *f.cog;
  const bool still = isTrue(*f.still);
  // The heading comes first, then the course if the ship isn't still, then -1 for unknown. With no
  // heading and a course of 215, a moving ship gets 215 and a still one -1.
  const double deg = isNumber(heading) ? toDouble(heading) : (!still && isNumber(cog)) ? toDouble(cog) : -1.0;
  const std::string_view alarm = textOf(*f.alarm);

  // The position's pair is written once: the vector starts from it.
  w.raw("{\"geometry\":{\"coordinates\":");
  // Kept as an offset rather than a pointer, since the string may move as it grows. For a ship
  // written into an empty string it is 27, the length of the text just before the pair.
  const std::size_t at = w.out.size();
  w.pair(position);
  const std::size_t size = w.out.size() - at;
  w.raw(",\"type\":\"Point\"},\"properties\":{");
  // The members from here to "virtual" are in ascending order by hand; a new one must go in its
  // alphabetical place to keep the text canonical.
  w.key("alarm");
  w.text(alarm);
  w.raw(",");
  w.key("aton");
  w.text(atonOf(f));
  w.raw(",");
  w.key("beacon");
  w.text(textOf(*f.beacon));
  w.raw(",");
  w.key("deg");
  w.number(deg);
  w.raw(",");
  w.key("lost");
  w.boolean(isTrue(*f.lost));
  w.raw(",");
  w.key("mmsi");
  appendCompact(w.out, *f.mmsi);
  w.raw(",");
  w.key("name");
  w.text(textOf(*f.name));
  w.raw(",\"part\":\"ship\",");
  w.key("still");
  w.boolean(still);
  w.raw(",");
  w.key("virtual");
  w.boolean(isTrue(*f.virtual_aid));
  w.endFeature();

  // The spans count from the start of the whole string, not from this ship's text, so they include
  // whatever stood in it before.
  if (spans) {
    spans->point = at;
    spans->point_size = size;
    spans->vector = false;
  }
  const J& vectorEnd = *f.vector_end;
  if (isObject(vectorEnd)) {
    w.raw(",");
    // The line's pairs lie between the texts beginLineFrom writes around them.
    const std::size_t line = w.out.size() + std::string_view("{\"geometry\":{\"coordinates\":[").size();
    w.beginLineFrom(at, size, vectorEnd);
    if (spans) {
      spans->vector = true;
      spans->line = line;
      // Covers both pairs and the comma between them, but not the brackets around them.
      spans->line_size = w.out.size() - std::string_view("],\"type\":\"LineString\"},\"properties\":{").size() - line;
    }
    w.key("alarm");
    w.text(alarm);
    w.raw(",\"part\":\"vector\"");
    w.endFeature();
  }
  const J& ghost = *f.ghost;
  if (isObject(ghost)) {
    // The ship's own alarm wins; without one, a number in alarm_in_s marks the ghost "ahead".
    std::string_view ghostAlarm = !alarm.empty() ? alarm : isNumber(*f.alarm_in_s) ? "ahead" : "";
    w.raw(",");
    w.beginPoint(ghost);
    w.key("alarm");
    w.text(ghostAlarm);
    w.raw(",");
    w.key("deg");
    // The other way round from the ship: the course goes before the heading, even for a still
    // ship. With heading 90 and course 100 the ship shows 90 and its ghost 100.
    w.number(isNumber(cog) ? toDouble(cog) : deg);
    w.raw(",\"part\":\"ghost\"");
    w.endFeature();
  }
}

}  // namespace

QString atonWord(const Json& ship) { return QString::fromLatin1(atonOf(fieldsOf(asObject(ship)))); }

std::string ownShipGeoJson(const Json& vessel) { return ownShip(vessel); }
std::string ownShipGeoJson(const Value& vessel) { return ownShip(vessel); }

std::string shipsGeoJson(const Json& ships) {
  Writer w;
  // Some 400 bytes a ship is an estimate that spares most regrowth; a longer text still fits, as
  // the string grows. Anything but an array gives a collection without ships.
  w.out.reserve(ships.is_array() ? ships.size() * 400 + 64 : 64);
  w.raw(kShipsBefore);
  bool first = true;
  if (ships.is_array()) {
    for (const Json& element : ships) {
      w.separator(first);
      shipFeatures(w, element);
    }
  }
  w.raw(kShipsAfter);
  return std::move(w.out);
}

void appendShipFeatures(std::string& out, const Value& ship, ShipPairSpans* spans) {
  Writer w;
  // The string is moved into the writer and back, so the text is added to the caller's buffer
  // without a copy. No comma is written before the ship; separating ships is up to the caller.
  w.out = std::move(out);
  shipFeatures(w, ship, spans);
  out = std::move(w.out);
}

// Makes a ship's text anew from an earlier one, was, replacing only the point's pair and the
// vector's pairs. Everything else is copied as it stands, the ghost's coordinates included, so it
// holds only if no other member shown has changed. was must be the text wasSpans was measured on.
// out and was must be different strings, and spans and wasSpans different objects, because the
// outputs are written while the inputs are still being read.
bool rewriteShipPairs(std::string& out, const std::string& was, const ShipPairSpans& wasSpans, const Value& shipPosition,
                      const Value& vectorEnd, ShipPairSpans& spans) {
  const Value& position = asObject(shipPosition);
  // A vector that appears or goes away changes the number of features, which copying can't do. out
  // and spans are untouched at this point, so the caller can write the ship in full instead.
  if (vectorEnd.is_object() != wasSpans.vector) return false;
  Writer w;
  w.out = std::move(out);
  // Drops the old text but normally keeps its buffer for reuse.
  w.out.clear();
  w.out.reserve(was.size() + 64);
  w.out.append(was, 0, wasSpans.point);
  spans.point = w.out.size();
  w.pair(position);
  spans.point_size = w.out.size() - spans.point;
  spans.vector = wasSpans.vector;
  std::size_t from = wasSpans.point + wasSpans.point_size;
  if (wasSpans.vector) {
    // Copies the text between the point's pair and the line's. If the point's pair grew from 12 to
    // 14 bytes, the line now starts 2 bytes later than before, which is why spans.line is measured
    // afresh.
    w.out.append(was, from, wasSpans.line - from);
    spans.line = w.out.size();
    // The vector starts at the ship, so the pair just written is used again.
    w.out.append(w.out, spans.point, spans.point_size);
    w.out.push_back(',');
    w.pair(vectorEnd);
    spans.line_size = w.out.size() - spans.line;
    from = wasSpans.line + wasSpans.line_size;
  }
  // from is now just past the last replaced pair, so this adds the closing text and the ghost, if
  // there is one.
  w.out.append(was, from, std::string::npos);
  out = std::move(w.out);
  return true;
}

}  // namespace navorin::app
