// The builders of the expressions that the chart style repeats; the depth-dependent ones
// take the document's StyleDepths so that fills, contours, soundings and dangers of one
// document agree on one safety contour.
#include "style/expr.h"
#include "style/style.h"

namespace navorin {

using namespace style_detail;

// Expects the contours in ascending order, as it returns the first one that is deep enough and
// does not search for the nearest.
double pick_contour(const std::vector<double>& contours, double depth) {
  if (contours.empty()) return depth;
  for (double c : contours)
    if (c >= depth) return c;
  // Reached when the depth is beyond every contour, or NaN.
  return contours.back();
}

StyleDepths style_depths(const std::vector<double>& contours, double safety_depth) {
  return {pick_contour(contours, 2.0), pick_contour(contours, safety_depth),
          pick_contour(contours, 30.0), safety_depth};
}

nlohmann::json depth_area_colour(const StyleDepths& d) {
  // A feature without its depth limits would make "<" fail and the fill fall back to the
  // renderer's default black; read missing limits as 0 like the compiler writes them.
  json drval1 = E("coalesce", get("drval1"), 0);
  json drval2 = E("coalesce", get("drval2"), 0);
  // The first true case wins, so the limits must rise from shallow to deep. With 2, 5 and 30, an
  // area from 5 to 10 passes the first two limits and gets #cfe2f2. One from -2 to 5 is not wholly
  // dry and falls to the shallow colour.
  return E("case", E("all", E("<", drval1, 0), E("<=", drval2, 0)), "#a3c99c",
           E("<", drval1, d.shallow_contour), "#86b6e0",
           E("<", drval1, d.safety_contour), "#aacdea",
           E("<", drval1, d.deep_contour), "#cfe2f2", "#f4f8fb");
}

nlohmann::json contour_colour(const StyleDepths& d) {
  // Exact equality works because the safety contour is taken from the contour list itself, not
  // calculated.
  return E("case", E("==", get("valdco"), d.safety_contour), "#1e2a33", "#7792a8");
}

nlohmann::json contour_width(const StyleDepths& d) {
  return E("case", E("==", get("valdco"), d.safety_contour), 2.5, 0.8);
}

nlohmann::json sounding_colour(const StyleDepths& d) {
  return E("case", E("<", get("depth"), d.safety_depth), "#111418", "#7c848c");
}

// A danger no deeper than c in an area at least c deep: with c = 5, depth 3 in area 10 qualifies,
// in area 2 it does not. Each "has" comes before its comparison so that a missing value ends the
// test early.
nlohmann::json danger_is_isolated(double c) {
  return E("all", has("depth"), E("<=", get("depth"), c), has("area"), E(">=", get("area"), c));
}

namespace {
json dries() { return E("match", get("watlev"), E(1, 2, 4, 5), true, false); }
}  // namespace

// The order decides: a wreck with depth 8 shows dg-hazard, and its cat counts only when no depth
// is known.
nlohmann::json danger_icon(double c) {
  return E("case", danger_is_isolated(c), "dg-isolated",
           E("all", kind_is("rock"), dries()), "dg-rock-awash",
           has("depth"), E("case", E("<=", get("depth"), 20), "dg-hazard", "dg-hazard-deep"),
           kind_is("rock"), "dg-rock-unknown",
           kind_is("wreck"), E("case", E("==", get("cat"), 2), "dg-wreck-dangerous", "dg-wreck"),
           dries(), "dg-obstn-dries", "dg-obstn");
}

// Known depths are clamped to 0 to 100 and land between 2 and 3, so 12 gives 2.12 and shallower
// dangers come first. An unknown depth gets 3.
nlohmann::json danger_priority(double c) {
  return E("case", danger_is_isolated(c), 0, dries(), 1, has("depth"),
           E("+", 2, E("/", E("min", E("max", get("depth"), 0), 100), 100)), 3);
}

// A feature without minz passes at every zoom.
nlohmann::json min_zoom_filter() { return E(">=", E("zoom"), E("coalesce", get("minz"), 0)); }

nlohmann::json is_caution_area() {
  return E("any", kind_is("caution"), E("==", get("symbol"), "ar-info"));
}

nlohmann::json line_paint(const LineStyle& s) {
  json paint = json::object();
  paint["line-color"] = s.colour;
  paint["line-width"] = s.width;
  if (!s.dashes.empty()) {
    json dashes = json::array();
    for (double d : s.dashes) dashes.push_back(d);
    paint["line-dasharray"] = std::move(dashes);
  }
  if (s.opacity < 1.0) paint["line-opacity"] = s.opacity;
  return paint;
}

// Below 31 one decimal is always written, from 31 on none: 7 becomes "7.0" and 31.4 becomes "31".
nlohmann::json sounding_text() {
  json one = json::object({{"min-fraction-digits", 1}, {"max-fraction-digits", 1}});
  json none = json::object({{"max-fraction-digits", 0}});
  return E("case", E("<", get("depth"), 31), E("number-format", get("depth"), one),
           E("number-format", get("depth"), none));
}

// A bridge with clr 12.5 and an opening reads "Bridge clearance 12.5 m closed". Without clr the
// text is empty.
nlohmann::json clearance_text() {
  json whose = E("match", get("kind"), "bridge", "Bridge", "pipe", "Pipe", "conveyor", "Conveyor",
                 E("case", has("power"), "Power line", "Cable"));
  json one = json::object({{"max-fraction-digits", 1}});
  return E("case", has("clr"),
           E("concat", whose, " clearance ", E("number-format", get("clr"), one), " m",
             E("case", has("opening"), " closed", "")),
           "");
}

// Excludes the first two cases of danger_icon, so a figure appears only with dg-hazard or
// dg-hazard-deep.
nlohmann::json danger_text(double c) {
  return E("case",
           E("all", has("depth"), E("!", danger_is_isolated(c)),
             E("!", E("all", kind_is("rock"), dries()))),
           sounding_text(), "");
}

}  // namespace navorin
