// The views the state document shows: the own ship ("vessel"), the instrument values for the
// dashboards ("boat_values") and the other vessels ("ships"). They read the store only.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <unordered_map>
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

// What each ship's view takes from its target's values alone, kept from call to call while
// the target's values stay the same (the walk over a target's values is most of the cost).
// One per store; copying one gives an empty one.
class ShipViewMemory {
 public:
  ShipViewMemory();
  ~ShipViewMemory();
  ShipViewMemory(const ShipViewMemory&);
  ShipViewMemory& operator=(const ShipViewMemory&);

 private:
  friend std::vector<ShipView> build_ship_views(const VesselStore&, MonoTime, ShipViewMemory*);
  struct Kept;
  std::unordered_map<std::uint32_t, std::unique_ptr<Kept>> kept_;
  std::uint64_t passes_ = 0;
};

std::vector<ShipView> build_ship_views(const VesselStore& store, MonoTime now, ShipViewMemory* memory = nullptr);
std::optional<views::LatLon> target_ghost_position(const ShipView& view, double seconds_ahead);
void route_approach(ShipView& view, const std::vector<TrackAheadSample>& own_track);

// Each ship's text as last written, kept from document to document: a ship whose view is the
// same to the bit (most of them between two documents a tenth of a second apart) is copied,
// not written again. Kept by the document's writer, one per core.
class ShipTexts {
 public:
  void write(JsonWriter& w, const std::vector<ShipView>& ships);

 private:
  struct Kept {
    ShipView view;
    std::string text;
  };
  // The texts of a ship's runs of members that seldom change (its name and kind, its size,
  // what it is doing, its alarm, an aid's flags, its safety message's age and a beacon's
  // test), and the values they were written from: a ship that moved is written around
  // them. Apart from the whole texts, which are read far more often.
  struct Parts {
    ShipView of;
    std::array<std::string, 5> texts;
  };
  static void write_ship(JsonWriter& w, const ShipView& ship, Parts& p);
  std::vector<Kept> kept_;
  std::vector<Parts> parts_;
};

// The vessel's sections of the state document, in order: "vessel", "boat_values", "ships".
void write_vessel_sections(JsonWriter& w, const VesselView& vessel, const std::vector<BoatValue>& boat_values,
                           const std::vector<ShipView>& ships, ShipTexts& texts);

}  // namespace navorin::vessel
