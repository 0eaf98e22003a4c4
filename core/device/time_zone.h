// Time zones: the zone of any position from the built-in boundary table, the device's own
// zone through timedatectl, and the list of zones the settings page offers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.h"

namespace navorin::device {

struct TimeZonePoint {
  std::int32_t x, y;  // longitude and latitude in 1/10,000 degree
};

struct TimeZoneArea {
  std::uint16_t name_index = 0;
  std::int32_t west = 0, south = 0, east = 0, north = 0;
  std::vector<std::vector<TimeZonePoint>> rings;
};

struct TimeZoneTable {
  std::vector<std::string> names;
  std::vector<TimeZoneArea> zones;
};

// Parses a "TZB1" table; errors are "the time zone file ends early" and "not a time zone file".
Result<TimeZoneTable> load_time_zone_table(std::string_view bytes);

// The whole-hour zone of a longitude ("Etc/GMT", "Etc/GMT-1" east, "Etc/GMT+5" west).
std::string fallback_zone(double lon);

// Looks a point up in one table: the first zone containing it, else the fallback.
std::string time_zone_in(const TimeZoneTable& table, double lat, double lon);

// The zone at a position from the built-in table, parsed at the first call (thread-safe).
std::string time_zone_at(double lat, double lon);

// The built-in table's bytes.
std::string_view builtin_time_zone_table();

}  // namespace navorin::device

namespace navorin::device {

// The "time_zone" section's record.
struct TimeZoneState {
  std::string zone, name;
  std::optional<std::string> error, detail;
};

// timedatectl with the arguments (and --no-ask-password, so that it never waits for a
// password prompt): its trimmed standard output, or an error text.
Result<std::string> run_timedatectl(const std::vector<std::string>& args);
std::optional<TimeZoneState> zone_display_name(std::string_view zone);
std::string time_zone_state_json(const TimeZoneState& s);
// The zone list of the settings page: {"common": [...], "all": [...]}.
std::string time_zones_json();
// Whether "time_zone_set" accepts the name.
bool acceptable_zone_name(std::string_view zone);
// The start-up job: the device's zone as the section's JSON, or none.
std::optional<std::string> read_time_zone();
// The setting job: the section's JSON afterwards, or none when the zone can't be read back.
std::optional<std::string> set_time_zone(const std::string& zone);

}  // namespace navorin::device
