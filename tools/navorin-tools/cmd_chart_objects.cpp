// navorin-tools chart-objects: queries the object index of a chart set, printing JSON lines.
//   near SET LON LAT ZOOM RADIUS_M   features_near
//   box SET WEST SOUTH EAST NORTH [ZOOM]   objects_in_box
//   depth SET LON LAT   depth_area_at
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tiles/tiles.h"
#include "tool.h"

namespace {

// Turns one command line into one object query and prints the answer as JSON. run_chart_objects
// first reads everything after the subcommand and the set as numbers, then picks the query by the
// subcommand together with how many numbers came, so a known subcommand with the wrong count ends
// at the usage text. It returns 0 for an answered query, even one that found nothing, 1 for a
// failed query and 2 for bad arguments.
const char* kUsage =
    "usage: navorin-tools chart-objects near SET LON LAT ZOOM RADIUS_M\n"
    "       navorin-tools chart-objects box SET WEST SOUTH EAST NORTH [ZOOM]\n"
    "       navorin-tools chart-objects depth SET LON LAT\n";

nlohmann::json point_json(navorin::GeoPoint p) { return nlohmann::json::array({p.x, p.y}); }

int run_chart_objects(std::vector<std::string> args) {
  if (args.size() < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<double> n;
  for (std::size_t i = 2; i < args.size(); ++i) {
    auto v = navorin::parse_double(args[i]);
    if (!v) {
      std::fprintf(stderr, "chart-objects: not a number: %s\n", args[i].c_str());
      return 2;
    }
    n.push_back(*v);
  }
  const std::string& cmd = args[0];
  const std::string& set = args[1];
  if (cmd == "near" && n.size() == 4) {
    auto r = navorin::features_near(set, n[0], n[1], n[2], n[3]);
    // The comma expression prints the message and then yields 1 as the exit code; the other two
    // queries fail the same way.
    if (!r) return std::fprintf(stderr, "chart-objects: %s\n", r.message().c_str()), 1;
    for (const auto& f : *r) {
      nlohmann::json j{{"layer", f.layer}, {"class", f.class_acronym}, {"props", f.props}, {"attrs", f.attrs},
                       {"shape", f.shape}, {"datum", f.datum}, {"chart", f.chart_name}, {"scale", f.scale},
                       {"distance", f.distance}, {"position", point_json(f.position)}};
      std::printf("%s\n", j.dump().c_str());
    }
    return 0;
  }
  if (cmd == "box" && (n.size() == 4 || n.size() == 5)) {
    // Stays unset with four numbers, so that the query can tell no zoom given from a zoom of 0.
    std::optional<double> zoom;
    if (n.size() == 5) zoom = n[4];
    auto r = navorin::objects_in_box(set, {n[0], n[1], n[2], n[3]}, zoom);
    if (!r) return std::fprintf(stderr, "chart-objects: %s\n", r.message().c_str()), 1;
    for (const auto& o : *r) {
      nlohmann::json j{{"id", o.id}, {"layer", o.layer}, {"class", o.class_acronym}, {"props", o.props},
                       {"attrs", o.attrs}, {"shape", o.shape}, {"parts", o.geometry.size()}};
      // Both levels are checked before geometry[0][0] is read, since an object may come with no
      // parts or an empty first part; it is then printed without a position key.
      if (o.shape == 0 && !o.geometry.empty() && !o.geometry[0].empty()) j["position"] = point_json(o.geometry[0][0]);
      std::printf("%s\n", j.dump().c_str());
    }
    return 0;
  }
  if (cmd == "depth" && n.size() == 2) {
    auto r = navorin::depth_area_at(set, n[0], n[1]);
    if (!r) return std::fprintf(stderr, "chart-objects: %s\n", r.message().c_str()), 1;
    // Remains null when the query succeeds but finds no area, so the output is the single word
    // null.
    nlohmann::json j = nullptr;
    if (*r) {
      j = {{"drval1", (*r)->drval1}, {"datum", (*r)->datum}};
      j["drval2"] = (*r)->drval2 ? nlohmann::json(*(*r)->drval2) : nlohmann::json();
    }
    std::printf("%s\n", j.dump().c_str());
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

NAVORIN_TOOL_COMMAND(chart_objects, "chart-objects", "query the object index of a chart set", run_chart_objects)
