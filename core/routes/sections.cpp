/*
 * Writes the routes' share of the state document through a JsonWriter, in a fixed key order,
 * reading the views it is handed and keeping no state of its own.
 */
#include "routes/sections.h"

namespace navorin::routes {

void write_plan_sections(JsonWriter& w, const std::optional<views::Ghost>& ghost,
                         const std::optional<views::Ghost>& course_ghost, const std::optional<views::RoutePlan>& plan) {
  // The comma operator completes the key before its value is written, so the pair can't reach the
  // writer swapped.
  w.key("ghost"), views::write(w, ghost);
  w.key("course_ghost"), views::write(w, course_ghost);
  w.key("route_plan"), views::write(w, plan);
}

void write_route_sections(JsonWriter& w, const RouteSections& r) {
  w.key("route"), views::write(w, r.route);
  w.key("markers"), views::write_list(w, r.markers);
  w.key("saved_routes"), views::write_list(w, r.saved_routes);
  w.member("saved_error", r.saved_error);
  w.member("route_unsaved", r.route_unsaved);
  w.member("route_suggested_name", r.route_suggested_name);
  w.key("tracks"), views::write_list(w, r.tracks);
  w.key("track_recording"), views::write(w, r.track_recording);
  w.member("tracks_version", r.tracks_version);
}

}  // namespace navorin::routes
