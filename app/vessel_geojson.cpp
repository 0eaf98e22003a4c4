#include "vessel_geojson.h"

namespace navorin::app {

namespace {

Json pair(const Json& position) { return Json::array({numberAt(position, "lon"), numberAt(position, "lat")}); }

Json point(const Json& position) { return Json{{"type", "Point"}, {"coordinates", pair(position)}}; }

Json line(const Json& from, const Json& to) {
  return Json{{"type", "LineString"}, {"coordinates", Json::array({pair(from), pair(to)})}};
}

Json feature(Json geometry, Json properties) {
  return Json{{"type", "Feature"}, {"geometry", std::move(geometry)}, {"properties", std::move(properties)}};
}

std::string text(const Json& o, const char* key) {
  const Json& m = member(o, key);
  return m.is_string() ? m.get<std::string>() : std::string();
}

Json collection(Json features) {
  return Json{{"type", "FeatureCollection"}, {"features", std::move(features)}};
}

const Json& asObject(const Json& v) {
  static const Json empty = Json::object();
  return v.is_object() ? v : empty;
}

}  // namespace

std::string ownShipGeoJson(const Json& vessel) {
  Json features = Json::array();
  const Json& position = member(vessel, "position");
  if (position.is_object() && !position.empty()) {
    const Json& at = objectAt(position, "value");
    const Json& orientation = objectAt(vessel, "orientation");
    double deg = orientation.empty() ? -1.0 : numberAt(orientation, "deg");
    features.push_back(feature(point(at), Json{{"part", "boat"},
                                               {"stale", boolAt(position, "stale")},
                                               {"uncertain", boolAt(orientation, "uncertain")},
                                               {"deg", deg}}));
    const Json& cogEnd = member(vessel, "cog_line_end");
    if (cogEnd.is_object()) features.push_back(feature(line(at, cogEnd), Json{{"part", "cog"}}));
    const Json& mark = member(vessel, "cog_vector_end");
    if (mark.is_object()) features.push_back(feature(point(mark), Json{{"part", "mark"}}));
  }
  return canonicalString(collection(std::move(features)));
}

QString atonWord(const Json& ship) {
  const Json& aton = member(ship, "aton");
  if (!aton.is_number()) return QString();
  if (!boolAt(ship, "virtual_aid")) return QStringLiteral("real");
  switch (static_cast<long long>(aton.get<double>())) {
    case 9: case 20: return QStringLiteral("north");
    case 10: case 21: return QStringLiteral("east");
    case 11: case 22: return QStringLiteral("south");
    case 12: case 23: return QStringLiteral("west");
    case 13: case 15: case 24: case 26: return QStringLiteral("port");
    case 14: case 16: case 25: case 27: return QStringLiteral("starboard");
    case 17: case 28: return QStringLiteral("danger");
    case 18: case 29: return QStringLiteral("safe");
    case 19: case 30: return QStringLiteral("special");
    default: return QStringLiteral("virtual");
  }
}

std::string shipsGeoJson(const Json& ships) {
  Json features = Json::array();
  if (ships.is_array()) {
    for (const Json& element : ships) {
      const Json& ship = asObject(element);
      const Json& position = objectAt(ship, "position");
      const Json& heading = member(ship, "heading_deg");
      const Json& cog = member(ship, "cog_deg");
      bool still = boolAt(ship, "still");
      double deg = heading.is_number() ? heading.get<double>()
                   : (!still && cog.is_number()) ? cog.get<double>()
                                                 : -1.0;
      std::string alarm = text(ship, "alarm");
      features.push_back(feature(point(position), Json{{"part", "ship"},
                                                       {"mmsi", member(ship, "mmsi")},
                                                       {"name", text(ship, "name")},
                                                       {"still", still},
                                                       {"lost", boolAt(ship, "lost")},
                                                       {"alarm", alarm},
                                                       {"beacon", text(ship, "beacon")},
                                                       {"aton", atonWord(ship).toStdString()},
                                                       {"virtual", boolAt(ship, "virtual_aid")},
                                                       {"deg", deg}}));
      const Json& vectorEnd = member(ship, "vector_end");
      if (vectorEnd.is_object())
        features.push_back(feature(line(position, vectorEnd), Json{{"part", "vector"}, {"alarm", alarm}}));
      const Json& ghost = member(ship, "ghost");
      if (ghost.is_object()) {
        std::string ghostAlarm = !alarm.empty() ? alarm : member(ship, "alarm_in_s").is_number() ? "ahead" : "";
        features.push_back(feature(point(ghost), Json{{"part", "ghost"},
                                                      {"alarm", ghostAlarm},
                                                      {"deg", cog.is_number() ? cog.get<double>() : deg}}));
      }
    }
  }
  return canonicalString(collection(std::move(features)));
}

}  // namespace navorin::app
