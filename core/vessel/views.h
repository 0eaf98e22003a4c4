// The views the state document shows: the own ship ("vessel"), the instrument values for the
// dashboards ("boat_values") and the other vessels ("ships"). They read the store only.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "views/views.h"
#include "vessel/store.h"

namespace navorin::vessel {

using views::BoatValue;
using views::ShipView;
using views::VesselView;

// Path text → (low, high) since the user last reset it.
using ValueRanges = std::map<std::string, std::pair<double, double>>;

VesselView build_vessel_view(const VesselStore& store, MonoTime now);

std::vector<BoatValue> build_boat_values(const VesselStore& store, MonoTime now);
BoatValue make_boat_value(std::string_view path, bool present, double number);
void sort_boat_values(std::vector<BoatValue>& list);
void track_value_ranges(ValueRanges& ranges, std::vector<BoatValue>& list);
// Route following's course values replace the instruments' own course-to-waypoint values.
void push_course_values(std::vector<BoatValue>& list, std::vector<BoatValue> course_values);

std::vector<ShipView> build_ship_views(const VesselStore& store, MonoTime now);
std::optional<views::LatLon> target_ghost_position(const ShipView& view, double seconds_ahead);
void route_approach(ShipView& view, const std::vector<TrackAheadSample>& own_track);

}  // namespace navorin::vessel
