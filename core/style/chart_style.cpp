// The chart set's style document: one vector source, forty layers in drawing order. The
// layer ids and the feature properties they read are an interface towards the tiles and
// the front end's chart view.
#include "style/expr.h"
#include "style/style.h"

namespace navorin {

using namespace style_detail;

namespace {

// Common start of every layer. With a null source_layer both source members are left out, as the
// background needs, since it draws no features; the others read the one vector source "enc", which
// must match the key in doc["sources"].
json layer(const char* id, const char* type, const char* source_layer) {
  json l = json::object();
  l["id"] = id;
  l["type"] = type;
  if (source_layer) {
    l["source"] = "enc";
    l["source-layer"] = source_layer;
  }
  return l;
}

json line_layer(const char* id, json filter, const LineStyle& style) {
  json l = layer(id, "line", "areas");
  l["filter"] = std::move(filter);
  l["paint"] = line_paint(style);
  return l;
}

// True when the input equals one of the values, which must come as an array, since the style
// language reads an array label in "match" as a list of alternatives. An input that is missing or
// matches none gives false, so a negated match_any lets features without the property through.
json match_any(json input, json values) { return E("match", std::move(input), std::move(values), true, false); }

// A font stack of one name. It is a bare array, so inside another expression it has to be wrapped
// in "literal", or the name would be read as an operator.
json font(const char* name) { return E(name); }

// Adds the first sixteen layers, from the background up to the area limits. The order of the
// push_back calls is the drawing order: a layer added later covers the earlier ones, so fills come
// before contours and the coastline.
void base_depth_and_area_layers(json& layers, const StyleDepths& d) {
  json bg = layer("background", "background", nullptr);
  bg["paint"] = {{"background-color", "#d3d6d9"}};
  layers.push_back(std::move(bg));

  json under = layer("under", "fill", "under");
  // Features with a "land" property take the land colour, the others the same depth colours as
  // depare, which is drawn on top. Antialiasing is off in both because it draws an edge around
  // each polygon, which would show as seams between neighbouring areas.
  under["paint"] = {{"fill-color", E("case", has("land"), "#e4d5a5", depth_area_colour(d))},
                    {"fill-antialias", false}};
  layers.push_back(std::move(under));

  json depare = layer("depare", "fill", "depare");
  depare["paint"] = {{"fill-color", depth_area_colour(d)}, {"fill-antialias", false}};
  layers.push_back(std::move(depare));

  json lndare = layer("lndare", "fill", "lndare");
  lndare["filter"] = geometry_is("Polygon");
  lndare["paint"] = {{"fill-color", "#e4d5a5"}};
  layers.push_back(std::move(lndare));

  // Colour and width both test for the safety contour, so that one line stands out dark and 2.5
  // wide while the others stay pale and 0.8 wide.
  json depcnt = layer("depcnt", "line", "depcnt");
  depcnt["paint"] = {{"line-color", contour_colour(d)}, {"line-width", contour_width(d)}};
  layers.push_back(std::move(depcnt));

  json coalne = layer("coalne", "line", "coalne");
  coalne["paint"] = {{"line-color", "#4d4031"}, {"line-width", 1.2}};
  layers.push_back(std::move(coalne));

  json zone = layer("areas-zone", "fill", "areas");
  zone["filter"] = E("all", geometry_is("Polygon"),
                     match_any(get("kind"), E("separation zone", "roundabout")));
  zone["paint"] = {{"fill-color", "#dcb6d6"}, {"fill-opacity", 0.6}};
  layers.push_back(std::move(zone));

  // M hides a feature below its own minimum zoom and Q recognises caution areas. Both are built
  // once and copied into each filter that needs them.
  const json M = min_zoom_filter();
  const json Q = is_caution_area();
  layers.push_back(line_layer("areas-separation-line", kind_is("separation line"),
                              {"#dcb6d6", {}, 5.0, 1.0}));
  layers.push_back(line_layer("areas-lane-edge", kind_is("lane edge"), {"#b03c95", {}, 1.0, 0.8}));
  layers.push_back(line_layer("areas-tss-boundary", kind_is("tss boundary"),
                              {"#b03c95", {4.0, 2.5}, 2.5, 1.0}));
  json ferry = line_layer("areas-ferry", kind_is("ferry route"),
                          {"#b03c95", {6.0, 2.0, 1.0, 2.0}, 1.0, 0.5});
  // A minzoom on the layer holds for all ferry routes alike, unlike M, which reads a limit from
  // each feature.
  ferry["minzoom"] = 11;
  layers.push_back(std::move(ferry));
  layers.push_back(line_layer("areas-anchorage",
                              E("all", M, geometry_is("Polygon"), kind_is("anchorage")),
                              {"#3f9b54", {4.0, 3.0}, 1.0, 1.0}));

  json cable = layer("areas-cable", "line", "areas");
  cable["filter"] = E("all", M, kind_is("submarine cable"));
  // The line is painted with a repeated sprite image, so it has no colour of its own and
  // line_paint does not fit. The name must exist in the sprite sheet.
  cable["paint"] = {{"line-pattern", "ar-cable-wave"}, {"line-width", 6}, {"line-opacity", 0.6}};
  layers.push_back(std::move(cable));

  layers.push_back(line_layer("areas-pipeline", E("all", M, kind_is("submarine pipeline")),
                              {"#b03c95", {6.0, 3.0}, 1.2, 0.7}));
  // General outline for areas that no other layer here draws in its own way. Kinds such as
  // "anchorage" are excluded so they are not outlined twice, and caution areas are left to the
  // quiet layer below. A "precautionary" feature passes whatever its geometry, other kinds only as
  // polygons.
  layers.push_back(line_layer(
      "areas-limit",
      E("all", M, E("!", Q), E("any", geometry_is("Polygon"), kind_is("precautionary")),
        E("!", match_any(get("kind"), E("separation zone", "roundabout", "tss lane", "anchorage",
                                        "cable area", "pipeline area")))),
      {"#b03c95", {5.0, 3.0}, 1.0, 0.6}));
  // Takes just the caution polygons that areas-limit leaves out, fainter and from zoom 14. A
  // polygon of kind "caution" thus has no outline at zoom 13 and a half-opaque one at 14. The two
  // filters must stay opposite in Q, or an area would be drawn twice or not at all.
  json quiet = line_layer("areas-limit-quiet", E("all", M, geometry_is("Polygon"), Q),
                          {"#b03c95", {5.0, 3.0}, 1.0, 0.5});
  quiet["minzoom"] = 14;
  layers.push_back(std::move(quiet));
}

// One line layer for one kind of overhead feature. The geometry test keeps out polygons of the
// same kind, which overhead-area and overhead-outline draw.
json overhead_line(const char* id, const char* kind, const LineStyle& style) {
  json l = layer(id, "line", "overhead");
  l["filter"] = E("all", geometry_is("LineString"), kind_is(kind));
  l["paint"] = line_paint(style);
  return l;
}

void structure_and_overhead_layers(json& layers) {
  json area = layer("structures-area", "fill", "structures");
  // Polygons with watlev 3 get no fill and show only their dashed edge. With 4 or 5 the fill is
  // the green that depth_area_colour uses for drying areas; any other or missing value gives the
  // land colour.
  area["filter"] = E("all", geometry_is("Polygon"), E("!=", get("watlev"), 3));
  area["paint"] = {{"fill-color", E("match", get("watlev"), E(4, 5), "#a3c99c", "#e4d5a5")}};
  layers.push_back(std::move(area));

  json edge = layer("structures-edge", "line", "structures");
  // This layer and structures-edge-tidal split the lines and polygons between them by watlev: 3, 4
  // and 5 are dashed, everything else, a missing watlev included, is solid. Two layers do this
  // because the dash pattern is fixed for each layer. A change to one list of values must be made
  // in the other too.
  edge["filter"] = E("all", E("!=", E("geometry-type"), "Point"),
                     E("!", match_any(get("watlev"), E(3, 4, 5))));
  // Polygon edges are thinner than free lines, as the fill already shows the shape.
  edge["paint"] = {{"line-color", "#4d4031"},
                   {"line-width", E("case", geometry_is("Polygon"), 1.0, 2.0)}};
  layers.push_back(std::move(edge));

  json tidal = layer("structures-edge-tidal", "line", "structures");
  tidal["filter"] = E("all", E("!=", E("geometry-type"), "Point"), match_any(get("watlev"), E(3, 4, 5)));
  tidal["paint"] = line_paint({"#4d4031", {3.0, 2.0}, 1.5, 1.0});
  layers.push_back(std::move(tidal));

  json oarea = layer("overhead-area", "fill", "overhead");
  oarea["filter"] = geometry_is("Polygon");
  oarea["paint"] = {{"fill-color", "#9ba1a8"}};
  layers.push_back(std::move(oarea));

  json outline = layer("overhead-outline", "line", "overhead");
  outline["filter"] = geometry_is("Polygon");
  outline["paint"] = line_paint({"#5d646c", {}, 1.2, 1.0});
  layers.push_back(std::move(outline));

  layers.push_back(overhead_line("overhead-bridge", "bridge", {"#5d646c", {}, 3.0, 1.0}));
  layers.push_back(overhead_line("overhead-pipe", "pipe", {"#3d434a", {}, 1.6, 1.0}));
  layers.push_back(overhead_line("overhead-cable", "cable", {"#3d434a", {4.0, 2.5}, 1.6, 1.0}));
  layers.push_back(overhead_line("overhead-conveyor", "conveyor", {"#3d434a", {3.0, 1.5}, 3.0, 1.0}));

  json pylon = layer("overhead-pylon", "symbol", "overhead");
  // Pylons are the points of the overhead source layer; its lines and polygons are handled above.
  pylon["filter"] = E("all", min_zoom_filter(), geometry_is("Point"));
  pylon["layout"] = {{"icon-image", "ov-pylon"}, {"icon-allow-overlap", true}};
  layers.push_back(std::move(pylon));
}

// Adds the symbols of areas, the landmark dots, the names and the contour values. They come after
// all fills and lines of the two earlier functions, so none of those covers a label.
void label_layers(json& layers) {
  const json M = min_zoom_filter();
  json area = layer("areas-label", "symbol", "areas-label");
  // Arrows are left to the areas-arrow layer, which reads the same source layer. The symbols of
  // caution, cable and pipeline areas wait for zoom 13, while the rest appear as soon as their own
  // minimum zoom allows. A "cable area" symbol with minz 10 is therefore hidden at 12 and shown at
  // 13.
  area["filter"] =
      E("all", M, E("!=", get("symbol"), "ar-arrow"),
        E("any", E(">=", E("zoom"), 13),
          E("!", E("any", is_caution_area(), match_any(get("kind"), E("cable area", "pipeline area"))))));
  area["layout"] = {{"icon-image", get("symbol")},
                    {"icon-rotate", E("coalesce", get("orient"), 0)},
                    {"icon-rotation-alignment", "map"},
                    {"icon-size", 1},
                    {"icon-allow-overlap", true},
                    {"icon-ignore-placement", true}};
  area["paint"] = {{"icon-opacity", 0.85}};
  layers.push_back(std::move(area));

  json dot = layer("names-dot", "circle", "names");
  dot["filter"] = E("all", M, kind_is("landmark"));
  dot["paint"] = {{"circle-radius", E("case", get("conspicuous"), 3, 2)}, {"circle-color", "#2b2f33"}};
  layers.push_back(std::move(dot));

  json names = layer("names", "symbol", "names");
  names["filter"] = M;
  // Lower sort keys are placed first, so where names collide a town wins over a sea name, and that
  // over a land name. Landmark names start 0.6 em right of the point to clear their dot, while
  // other names are centred. Font and offset arrays sit inside "match" and so need "literal".
  names["layout"] = {
      {"text-field", get("name")},
      {"text-font", E("match", get("kind"), "town", E("literal", font("Noto Sans Regular")), "landmark",
                      E("case", get("conspicuous"), E("literal", font("Noto Sans Bold")),
                        E("literal", font("Noto Sans Regular"))),
                      E("literal", font("Noto Sans Italic")))},
      {"text-size", E("match", get("kind"), "town", 12, "sea", 12, "land", 11, 10)},
      {"text-max-width", 8},
      {"symbol-sort-key", E("match", get("kind"), "town", 0, "sea", 1, "land", 2, 3)},
      {"text-anchor", E("match", get("kind"), "landmark", "left", "center")},
      {"text-offset", E("match", get("kind"), "landmark", E("literal", E(0.6, 0)), E("literal", E(0, 0)))}};
  names["paint"] = {{"text-color", E("match", get("kind"), "sea", "#2f5f8a", "land", "#6b5532", "#2b2f33")},
                    {"text-halo-color", "#ffffff"},
                    {"text-halo-width", 1.2}};
  layers.push_back(std::move(names));

  json contour = layer("depcnt-label", "symbol", "depcnt");
  contour["minzoom"] = 14;
  // The text follows the contour line. With at most one decimal, 5.0 is written "5" and 2.5 as
  // "2.5".
  contour["layout"] = {
      {"symbol-placement", "line"},
      {"text-field", E("number-format", get("valdco"), json::object({{"max-fraction-digits", 1}}))},
      {"text-font", font("Noto Sans Regular")},
      {"text-size", 10}};
  contour["paint"] = {{"text-color", "#7792a8"}, {"text-halo-color", "#ffffff"}, {"text-halo-width", 1}};
  layers.push_back(std::move(contour));
}

// Adds the soundings, the point structures and the overhead clearances. Only the sounding colour
// needs the depths.
void sounding_and_point_layers(json& layers, const StyleDepths& d) {
  const json M = min_zoom_filter();
  // The kinds that have an icon. The next two structure layers use this one list, negated for the
  // dot and plain for the icon, so each point gets one or the other. A kind added here also needs
  // a case in the icon-image match, or it falls to "st-mooring-buoy".
  const json mooring = E("dolphin", "deviation dolphin", "mooring buoy");

  json soundg = layer("soundg", "symbol", "soundg");
  soundg["filter"] = M;
  // Overlap is refused, so where soundings are dense the renderer drops those that do not fit.
  soundg["layout"] = {{"text-field", sounding_text()},
                      {"text-font", font("Noto Sans Regular")},
                      {"text-size", 11},
                      {"text-allow-overlap", false}};
  soundg["paint"] = {{"text-color", sounding_colour(d)}};
  layers.push_back(std::move(soundg));

  json dot = layer("structures-dot", "circle", "structures");
  dot["filter"] = E("all", M, geometry_is("Point"), E("!", match_any(get("kind"), mooring)));
  dot["paint"] = {{"circle-radius", 2}, {"circle-color", "#4d4031"}};
  layers.push_back(std::move(dot));

  json point = layer("structures-point", "symbol", "structures");
  point["filter"] = E("all", M, geometry_is("Point"), match_any(get("kind"), mooring));
  point["layout"] = {{"icon-image", E("match", get("kind"), "dolphin", "st-dolphin", "deviation dolphin",
                                      "st-deviation", "st-mooring-buoy")},
                     {"icon-allow-overlap", true}};
  layers.push_back(std::move(point));

  json clr = layer("overhead-label", "symbol", "overhead-label");
  clr["minzoom"] = 12;
  clr["filter"] = M;
  // The empty icon name means no icon. When a feature has both "opening" and "radar", the first
  // case wins and ov-opening is shown. With text-optional, the icon stays when there is no room
  // for the text.
  clr["layout"] = {{"text-field", clearance_text()},
                   {"icon-image", E("case", has("opening"), "ov-opening", has("radar"), "ov-radar", "")},
                   {"text-optional", true},
                   {"text-font", font("Noto Sans Regular")},
                   {"text-size", 11},
                   {"text-offset", E(0, -1.2)},
                   {"text-max-width", 16}};
  clr["paint"] = {{"text-color", "#2b2f33"}, {"text-halo-color", "#ffffff"}, {"text-halo-width", 1.5}};
  layers.push_back(std::move(clr));
}

// Adds the top six layers, so that dangers, lights and marks lie over all other chart content.
void danger_light_and_mark_layers(json& layers, const StyleDepths& d) {
  const json M = min_zoom_filter();
  // Dangers are judged by the safety contour, not by the safety depth itself. With contours 2, 5,
  // 10 and a safety depth of 6, c is 10.
  const double c = d.safety_contour;

  json darea = layer("dangers-area", "line", "dangers");
  darea["filter"] = E("all", M, E("!=", E("geometry-type"), "Point"));
  darea["paint"] = {{"line-color", "#3a3f44"}, {"line-width", 1.2}, {"line-dasharray", E(1, 2)}};
  layers.push_back(std::move(darea));

  json lights = layer("lights", "symbol", "lights");
  lights["filter"] = M;
  // Values without a case, and a missing colour, give the magenta light. Overlap and
  // ignore-placement together mean that a light is not dropped for lack of room and does not push
  // other symbols away.
  lights["layout"] = {{"icon-image", E("match", get("colour"), 3, "lt-red", 4, "lt-green", E(1, 6, 11),
                                       "lt-yellow", "lt-magenta")},
                      {"icon-allow-overlap", true},
                      {"icon-ignore-placement", true}};
  layers.push_back(std::move(lights));

  json llabel = layer("lights-label", "symbol", "lights");
  // Applies on top of M: a description appears from zoom 13 or from the feature's own minimum
  // zoom, whichever is higher.
  llabel["minzoom"] = 13;
  llabel["filter"] = M;
  llabel["layout"] = {{"text-field", get("desc")},
                      {"text-font", font("Noto Sans Regular")},
                      {"text-size", 11},
                      {"text-anchor", "left"},
                      {"text-offset", E(1.3, -0.6)},
                      {"text-allow-overlap", true}};
  llabel["paint"] = {{"text-color", "#b5179e"}, {"text-halo-color", "#ffffff"}, {"text-halo-width", 1.2}};
  layers.push_back(std::move(llabel));

  json dangers = layer("dangers", "symbol", "dangers");
  // Only rocks are thinned out. Below zoom 13 a rock is shown if its area value is at least 2; a
  // missing value counts as 99 and so keeps the rock visible. A rock with area 1 appears at zoom
  // 13, one without area as soon as M lets it through.
  dangers["filter"] = E("all", M, geometry_is("Point"),
                        E("any", E("!=", get("kind"), "rock"), E(">=", E("zoom"), 13),
                          E(">=", E("coalesce", get("area"), 99), 2)));
  // Icon, sort key and text take the same c, so a danger shown as isolated is also placed first
  // and carries no depth figure.
  dangers["layout"] = {{"icon-image", danger_icon(c)},
                       {"symbol-sort-key", danger_priority(c)},
                       {"text-field", danger_text(c)},
                       {"text-font", font("Noto Sans Regular")},
                       {"text-size", 10},
                       {"text-allow-overlap", true},
                       {"text-ignore-placement", true}};
  // The limit of 20 is the one danger_icon uses, so a grey figure goes with the dg-hazard-deep
  // icon. Change both together.
  dangers["paint"] = {
      {"text-color", E("case", E("<=", E("coalesce", get("depth"), 0), 20), "#1b1f24", "#7c848c")}};
  layers.push_back(std::move(dangers));

  json marks = layer("marks", "symbol", "marks");
  marks["filter"] = M;
  // The zoom is the input of an outermost "step", because the style language allows it nowhere
  // deeper in a layout property. Below 15 the text is empty; from 15 it is the name or, without
  // one, a letter from catcam: an unnamed mark with catcam 2 reads "E". Cardinal and isolated
  // danger marks have key 0 and are placed first, ahead of the others when room is short.
  marks["layout"] = {
      {"icon-image", get("icon")},
      {"icon-padding", 1},
      {"symbol-sort-key", E("match", get("cat"), E("cardinal", "isolated_danger"), 0,
                            E("lateral", "safe_water"), 1, "special", 2, 3)},
      {"text-field", E("step", E("zoom"), "", 15,
                       E("coalesce", get("name"),
                         E("match", get("catcam"), 1, "N", 2, "E", 3, "S", 4, "W", "")))},
      {"text-optional", true},
      {"text-font", font("Noto Sans Italic")},
      {"text-size", 10},
      {"text-anchor", "top"},
      {"text-offset", E(0, 1.1)},
      {"text-max-width", 8}};
  marks["paint"] = {{"text-color", "#333333"}, {"text-halo-color", "#ffffff"}, {"text-halo-width", 1}};
  layers.push_back(std::move(marks));

  json arrow = layer("areas-arrow", "symbol", "areas-label");
  arrow["minzoom"] = 12;
  arrow["filter"] = E("==", get("symbol"), "ar-arrow");
  // Overlap stays off and the padding is wide, so arrows thin themselves out; ignore-placement
  // keeps them from displacing other symbols.
  arrow["layout"] = {{"icon-image", "ar-arrow"},
                     {"icon-rotate", E("coalesce", get("orient"), 0)},
                     {"icon-rotation-alignment", "map"},
                     {"icon-padding", 30},
                     {"icon-ignore-placement", true}};
  layers.push_back(std::move(arrow));
}

// Stores doubles even for whole values, so 5 is written as 5.0. A value that is not finite stays
// in the array and becomes null only when the text is written.
json number_array(const std::vector<double>& values) {
  json a = json::array();
  for (double v : values) a.push_back(v);
  return a;
}

}  // namespace

// Builds the whole document from its inputs without reading anything else. The url, glyphs and
// sprite strings go in unchanged, placeholders in braces included. The bounds are only recorded in
// the metadata and do not limit the source.
nlohmann::json chart_style(const std::array<double, 4>& bounds, std::string_view url,
                           std::string_view glyphs, std::string_view sprite,
                           const std::vector<double>& contours, double safety_depth) {
  // Worked out once and handed to each builder that needs it, so no layer picks its own contours.
  const StyleDepths depths = style_depths(contours, safety_depth);
  json doc = json::object();
  doc["version"] = 8;
  doc["name"] = "Navorin chart, day (spike S2)";
  json meta = json::object();
  meta["navorin:format"] = 52;
  meta["navorin:contours"] = number_array(contours);
  meta["navorin:safety_depth"] = safety_depth;
  meta["navorin:bounds"] = number_array({bounds.begin(), bounds.end()});
  doc["metadata"] = std::move(meta);
  doc["sources"] = {{"enc", {{"type", "vector"}, {"url", std::string(url)}}}};
  doc["glyphs"] = std::string(glyphs);
  doc["sprite"] = std::string(sprite);

  // The order of these calls is the drawing order, bottom first. Swapping two of them changes what
  // covers what and breaks the layer positions that the tests count on.
  json layers = json::array();
  base_depth_and_area_layers(layers, depths);
  structure_and_overhead_layers(layers);
  label_layers(layers);
  sounding_and_point_layers(layers, depths);
  danger_light_and_mark_layers(layers, depths);
  doc["layers"] = std::move(layers);
  return doc;
}

// Two-space indent, non-ASCII characters kept as they are, and a final newline. Keys come out
// sorted because nlohmann's default object is ordered by key, so equal documents give equal text.
std::string chart_style_text(const nlohmann::json& document) {
  // Replacement of bad UTF-8 keeps a stray byte in a set name from aborting the write.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace navorin
