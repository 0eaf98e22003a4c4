// The look-ahead: a corridor along the boat's course over ground watched for dangers, the
// warning it gives and the acknowledgements the user makes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "explain/corridor.h"
#include "base/base.h"
#include "views/views.h"

namespace navorin {

// Kept in the core state from look to look; never shown.
struct AheadMemory {
  std::set<std::int64_t> far_acked, side_acked, ack_lapsed, warned_ids, silenced_ids;
  // |across| of each side acknowledgement when it was made: coming closer makes it lapse.
  std::map<std::int64_t, double> side_across;
  std::uint32_t chime = 0;
  double speed = 0;  // m/s at the last look
  DepthUnit depth_unit = DepthUnit::metres;
  double safety_depth = 5;
  std::optional<std::string> failed;  // the reason last posted as a notice, so it is posted once
};

// What one look needs, read under the state lock.
struct LookInput {
  bool on = true;
  bool position_fresh = false, course_fresh = false, moving = false;
  double lat = 0, lon = 0, cog = 0;
  double speed = 0;  // m/s
  double minutes = 12, width = 100, safety_depth = 5, mast_height = 0;
  DepthUnit depth_unit = DepthUnit::metres;
  std::optional<std::string> chart_path;  // the chart set file
};

struct LookResult {
  std::optional<std::vector<Hazard>> hazards;  // none: no result
  double length = 0, half_width = 0;
  std::optional<std::string> inactive;  // why the look did not run
  bool index_failed = false;            // the object index could not be read
};

inline constexpr const char* kAheadIndexUnreadable =
    "Dangers ahead are not being checked: the chart objects can't be read.";

double corridor_length(double speed_ms, double minutes);
// The chart work of one look, without the state lock.
LookResult look_compute(const LookInput& in);
// Stores a look's result in the record and the memory, under the state lock. Returns a notice
// to post, if any.
std::optional<std::string> look_store(views::AheadView& record, AheadMemory& memory, const LookInput& in,
                                      LookResult result);

void build_ahead_warning(views::AheadView& record, AheadMemory& memory, DepthUnit unit, double speed,
                         double safety_depth);
std::vector<std::pair<std::int64_t, bool>> ackable_hazards(const views::AheadView& record, const AheadMemory& memory,
                                                           double speed);
void ahead_ack(views::AheadView& record, AheadMemory& memory);
void ahead_silence(views::AheadView& record, AheadMemory& memory);
std::string ahead_warning_text(const views::AheadHazard& h, double half_width, DepthUnit unit, double safety_depth);

}  // namespace navorin
