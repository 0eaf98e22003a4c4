// The runtime's names for the view records it writes (they live in core/views, where their
// owners can include them without depending on the runtime).
#pragma once

#include "views/views.h"

namespace navorin::runtime {

using views::LatLon;
using views::TimedValue;
using views::TimedPosition;
using views::FixValue;
using views::TimedFix;
using views::Orientation;
using views::VesselView;
using views::BoatValue;
using views::ShipView;
using views::GpsSignal;
using views::ConnectionStatus;
using views::AheadHazard;
using views::AheadView;
using views::RouteLeg;
using views::RouteView;
using views::Ghost;
using views::RoutePlan;
using views::MarkerView;
using views::Bounds;
using views::SavedRouteView;
using views::SavedTrackView;
using views::TrackRecordingView;
using views::ChartsView;
using views::NetworkLookView;
using views::NetworkView;
using views::TapFromBoat;
using views::write;
using views::write_list;

}  // namespace navorin::runtime
