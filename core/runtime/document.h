// Pieces of the state document that other parts of the core and tests use.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "routes/routes.h"
#include "runtime/state.h"
#include "runtime/views.h"

namespace navorin::runtime {

std::vector<LatLon> read_route_points(const CoreState& s);
// The route plan's inputs for the ghost and the wind along the route (under the lock).
routes::RoutePlanInputs route_plan_inputs(const CoreState& s, const VesselView& v);
NetworkView build_network_view(const CoreState& s);
std::optional<TapFromBoat> tap_from_boat(const VesselView& v, const std::optional<LatLon>& explain_point);
void add_route_estimates(RouteView& r, const VesselView& v, double cruise_kn, double fuel_per_hour);
bool route_unsaved(const CoreState& s, const std::vector<LatLon>& route);
std::optional<std::string> pictures_dir(const CoreState& s);

// The owners' views, built under the lock at the moment of writing.
VesselView build_vessel_view(const CoreState& s, MonoTime now);
std::vector<ShipView> build_ship_views(const CoreState& s, MonoTime now);
ChartsView build_charts_view(const CoreState& s);
void write_settings_view(JsonWriter& w, const CoreState& s);
// The folder of the open settings file; none without one.
std::optional<std::string> settings_folder(const CoreState& s);

}  // namespace navorin::runtime
