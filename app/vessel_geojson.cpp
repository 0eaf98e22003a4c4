#include "vessel_geojson.h"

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
  void key(std::string_view k) {
    out.push_back('"');
    out.append(k);
    out.append("\":");
  }
  void number(double v) { append_json_number(out, v); }
  void text(std::string_view s) { append_json_string(out, s); }
  void boolean(bool b) { out.append(b ? "true" : "false"); }
  void pair(const Json& position) {
    out.push_back('[');
    number(numberAt(position, "lon"));
    out.push_back(',');
    number(numberAt(position, "lat"));
    out.push_back(']');
  }
  // {"geometry":{"coordinates":[lon,lat],"type":"Point"},"properties":{
  void beginPoint(const Json& position) {
    raw("{\"geometry\":{\"coordinates\":");
    pair(position);
    raw(",\"type\":\"Point\"},\"properties\":{");
  }
  void beginLine(const Json& from, const Json& to) {
    raw("{\"geometry\":{\"coordinates\":[");
    pair(from);
    out.push_back(',');
    pair(to);
    raw("],\"type\":\"LineString\"},\"properties\":{");
  }
  void endFeature() { raw("},\"type\":\"Feature\"}"); }
  void separator(bool& first) {
    if (!first) out.push_back(',');
    first = false;
  }
};

std::string_view textView(const Json& o, const char* key) {
  const Json& m = member(o, key);
  return m.is_string() ? std::string_view(m.get_ref<const std::string&>()) : std::string_view();
}

const Json& asObject(const Json& v) {
  static const Json empty = Json::object();
  return v.is_object() ? v : empty;
}

const char* atonText(const Json& ship) {
  const Json& aton = member(ship, "aton");
  if (!aton.is_number()) return "";
  if (!boolAt(ship, "virtual_aid")) return "real";
  switch (static_cast<long long>(aton.get<double>())) {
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

}  // namespace

QString atonWord(const Json& ship) { return QString::fromLatin1(atonText(ship)); }

std::string ownShipGeoJson(const Json& vessel) {
  Writer w;
  w.raw("{\"features\":[");
  const Json& position = member(vessel, "position");
  if (position.is_object() && !position.empty()) {
    const Json& at = objectAt(position, "value");
    const Json& orientation = objectAt(vessel, "orientation");
    w.beginPoint(at);
    w.key("deg");
    w.number(orientation.empty() ? -1.0 : numberAt(orientation, "deg"));
    w.raw(",\"part\":\"boat\",");
    w.key("stale");
    w.boolean(boolAt(position, "stale"));
    w.raw(",");
    w.key("uncertain");
    w.boolean(boolAt(orientation, "uncertain"));
    w.endFeature();
    const Json& cogEnd = member(vessel, "cog_line_end");
    if (cogEnd.is_object()) {
      w.raw(",");
      w.beginLine(at, cogEnd);
      w.raw("\"part\":\"cog\"");
      w.endFeature();
    }
    const Json& mark = member(vessel, "cog_vector_end");
    if (mark.is_object()) {
      w.raw(",");
      w.beginPoint(mark);
      w.raw("\"part\":\"mark\"");
      w.endFeature();
    }
  }
  w.raw("],\"type\":\"FeatureCollection\"}");
  return std::move(w.out);
}

std::string shipsGeoJson(const Json& ships) {
  Writer w;
  w.out.reserve(ships.is_array() ? ships.size() * 400 + 64 : 64);
  w.raw("{\"features\":[");
  bool first = true;
  if (ships.is_array()) {
    for (const Json& element : ships) {
      const Json& ship = asObject(element);
      const Json& position = objectAt(ship, "position");
      const Json& heading = member(ship, "heading_deg");
      const Json& cog = member(ship, "cog_deg");
      const bool still = boolAt(ship, "still");
      const double deg = heading.is_number() ? heading.get<double>()
                         : (!still && cog.is_number()) ? cog.get<double>()
                                                       : -1.0;
      const std::string_view alarm = textView(ship, "alarm");

      w.separator(first);
      w.beginPoint(position);
      w.key("alarm");
      w.text(alarm);
      w.raw(",");
      w.key("aton");
      w.text(atonText(ship));
      w.raw(",");
      w.key("beacon");
      w.text(textView(ship, "beacon"));
      w.raw(",");
      w.key("deg");
      w.number(deg);
      w.raw(",");
      w.key("lost");
      w.boolean(boolAt(ship, "lost"));
      w.raw(",");
      w.key("mmsi");
      w.raw(canonicalString(member(ship, "mmsi")));
      w.raw(",");
      w.key("name");
      w.text(textView(ship, "name"));
      w.raw(",\"part\":\"ship\",");
      w.key("still");
      w.boolean(still);
      w.raw(",");
      w.key("virtual");
      w.boolean(boolAt(ship, "virtual_aid"));
      w.endFeature();

      const Json& vectorEnd = member(ship, "vector_end");
      if (vectorEnd.is_object()) {
        w.raw(",");
        w.beginLine(position, vectorEnd);
        w.key("alarm");
        w.text(alarm);
        w.raw(",\"part\":\"vector\"");
        w.endFeature();
      }
      const Json& ghost = member(ship, "ghost");
      if (ghost.is_object()) {
        std::string_view ghostAlarm = !alarm.empty() ? alarm : member(ship, "alarm_in_s").is_number() ? "ahead" : "";
        w.raw(",");
        w.beginPoint(ghost);
        w.key("alarm");
        w.text(ghostAlarm);
        w.raw(",");
        w.key("deg");
        w.number(cog.is_number() ? cog.get<double>() : deg);
        w.raw(",\"part\":\"ghost\"");
        w.endFeature();
      }
    }
  }
  w.raw("],\"type\":\"FeatureCollection\"}");
  return std::move(w.out);
}

}  // namespace navorin::app
