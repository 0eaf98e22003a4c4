// Writes a small synthetic chart set (a harbour with depth areas, land, marks, a light, a
// wreck, soundings and a bridge) for the reference readers, when no S-57 cell is at hand.
#include <cstdio>
#include <variant>

#include "tiles/tiles.h"

using namespace navorin;

namespace {

// Builds one chart cell in memory, entirely from constants, and compiles it into the tile file
// named on the command line. Each feature comes from feature(), with box() supplying closed rings
// for the areas. Once the cell is filled, a single pass pulls every position toward the harbour's
// centre, so anything added to the cell has to be pushed before that loop. The exit status is 2
// for wrong usage, 1 when the compile fails and 0 otherwise.
GeoPart box(double w, double s, double e, double n) { return {{w, s}, {e, s}, {e, n}, {w, n}, {w, s}}; }

// Soundings have no parameter here; the caller sets them on the returned feature.
ChartFeature feature(const char* cls, std::vector<std::pair<std::string, std::string>> attrs, GeometryKind kind,
                     GeoParts parts = {}, GeoPoint p = {}) {
  ChartFeature f;
  f.class_acronym = cls;
  f.attributes = std::move(attrs);
  f.geometry.kind = kind;
  f.geometry.parts = std::move(parts);
  f.geometry.point = p;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: harbour_fixture OUT.mbtiles\n");
    return 2;
  }
  ChartCell c;
  c.name = "XX5HARB.000";
  c.scale = 20000;
  c.sounding_datum = 12;
  c.features.push_back(feature("M_COVR", {{"CATCOV", "1"}}, GeometryKind::area, {box(-76.6, 38.8, -76.3, 39.1)}));
  c.features.push_back(feature("DEPARE", {{"DRVAL1", "0"}, {"DRVAL2", "2"}}, GeometryKind::area, {box(-76.6, 38.8, -76.45, 39.1)}));
  c.features.push_back(feature("DEPARE", {{"DRVAL1", "2"}}, GeometryKind::area, {box(-76.45, 38.8, -76.3, 39.1)}));
  c.features.push_back(feature("LNDARE", {{"OBJNAM", "Gibson Island"}}, GeometryKind::area, {box(-76.5, 38.9, -76.48, 38.92)}));
  // The contour runs along longitude -76.45, the edge the two depth areas share. That is also the
  // centre longitude of the shrink, so all three still meet there afterwards.
  c.features.push_back(feature("DEPCNT", {{"VALDCO", "2"}}, GeometryKind::lines, {{{-76.45, 38.8}, {-76.45, 39.1}}}));
  c.features.push_back(feature("BOYLAT", {{"BOYSHP", "2"}, {"COLOUR", "4"}, {"OBJNAM", "1"}, {"SCAMIN", "40000"}},
                               GeometryKind::point, {}, {-76.43, 38.95}));
  c.features.push_back(feature("LIGHTS", {{"LITCHR", "2"}, {"COLOUR", "4"}, {"SIGPER", "4"}}, GeometryKind::point, {},
                               {-76.43, 38.95}));
  c.features.push_back(feature("WRECKS", {{"VALSOU", "1.5"}, {"WATLEV", "3"}}, GeometryKind::point, {}, {-76.46, 38.97}));
  c.features.push_back(feature("BRIDGE", {{"CATBRG", "2"}, {"VERCLR", "12"}}, GeometryKind::lines,
                               {{{-76.55, 39.0}, {-76.52, 39.0}}}));
  c.features.push_back(feature("ACHARE", {}, GeometryKind::area, {box(-76.4, 38.85, -76.35, 38.9)}));
  c.features.push_back(feature("SEAARE", {{"OBJNAM", "Gulf of America"}}, GeometryKind::area, {box(-76.6, 38.8, -76.3, 39.1)}));
  ChartFeature s = feature("SOUNDG", {}, GeometryKind::soundings);
  s.geometry.soundings = {{-76.41, 38.93, 4.4}, {-76.42, 38.94, 3.3}, {-76.35, 39.05, 12.25}};
  c.features.push_back(s);
  // Shrink the harbour around its centre so that the reference readers finish quickly.
  auto shrink = [](GeoPoint& p) { p = {-76.45 + (p.x + 76.45) * 0.2, 38.95 + (p.y - 38.95) * 0.2}; };
  // Each offset from (-76.45, 38.95) is cut to a fifth: west edge -76.6 lies 0.15 out and lands at
  // -76.48, and the 0.3 degree square becomes 0.06 degree wide.
  for (ChartFeature& f : c.features) {
    shrink(f.geometry.point);
    for (GeoPart& part : f.geometry.parts)
      for (GeoPoint& p : part) shrink(p);
    // Only the first two values of a sounding are its position; the third, the depth, keeps its
    // value, such as 4.4.
    for (auto& snd : f.geometry.soundings) {
      GeoPoint p{snd[0], snd[1]};
      shrink(p);
      snd[0] = p.x;
      snd[1] = p.y;
    }
  }
  auto r = compile_cells({c}, "harbour", argv[1]);
  if (auto* e = std::get_if<CompileError>(&r)) {
    std::fprintf(stderr, "%s\n", compile_error_message(*e).c_str());
    return 1;
  }
  return 0;
}
