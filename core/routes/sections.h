// The routes' sections of the state document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "views/views.h"

namespace navorin::routes {

// "ghost", "course_ghost", "route_plan".
void write_plan_sections(JsonWriter& w, const std::optional<views::Ghost>& ghost,
                         const std::optional<views::Ghost>& course_ghost, const std::optional<views::RoutePlan>& plan);

struct RouteSections {
  const views::RouteView& route;
  const std::vector<views::MarkerView>& markers;
  const std::vector<views::SavedRouteView>& saved_routes;
  const std::optional<std::string>& saved_error;
  bool route_unsaved = false;
  const std::optional<std::string>& route_suggested_name;
  const std::vector<views::SavedTrackView>& tracks;
  const std::optional<views::TrackRecordingView>& track_recording;
  std::uint64_t tracks_version = 0;
};

// In order: "route", "markers", "saved_routes", "saved_error", "route_unsaved",
// "route_suggested_name", "tracks", "track_recording", "tracks_version".
void write_route_sections(JsonWriter& w, const RouteSections& r);

}  // namespace navorin::routes
