// The sun and moon for the sky record: altitudes, rise, set and twilight, the moon's phase,
// and the time zone at the boat.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace navorin::tides {

enum class SkyEventKind { sunrise, sunset, civil_dawn, civil_dusk, nautical_dawn, nautical_dusk, moonrise, moonset };
const char* sky_event_word(SkyEventKind k);

struct SkyEvent {
  SkyEventKind kind;
  double unix;
};

struct MoonState {
  double illumination = 0;
  double age = 0;
  bool waxing = false;
  std::optional<double> next_full, next_new;
};

struct SkyState {
  double at = 0, lat = 0, lon = 0;
  double sun_altitude_deg = 0;
  std::vector<SkyEvent> events;
  double sun_path_from = 0;
  double sun_path_step_s = 900;
  std::vector<double> sun_path;
  MoonState moon;
  std::string zone;
};

struct SkyCache {
  bool valid = false;
  std::int64_t minute = 0, lat = 0, lon = 0;
  SkyState state;
};

struct MoonPosition {
  double ra_deg, dec_deg, lon_deg, lat_deg, distance_km;
};

double sun_altitude_deg(double unix, double lat, double lon);
double moon_altitude_deg(double unix, double lat, double lon);
MoonPosition moon_position(double unix);
double moon_phase_angle(double unix);
MoonState moon_state(double unix);
std::optional<double> next_moon_phase(double unix, double target_deg);
std::vector<SkyEvent> sky_events(double t0, double t1, double lat, double lon);
std::vector<double> sun_path_samples(double from, double lat, double lon);

// The time zone at a position. Until the device services provide it, the lookup answers no
// zone, shown as "UTC".
using TimeZoneLookup = std::function<std::string(double lat, double lon)>;
void set_time_zone_lookup(TimeZoneLookup lookup);
std::string time_zone_at(double lat, double lon);

std::optional<SkyState> sky_state(SkyCache& cache, std::optional<std::pair<double, double>> position, double t);
// The "sky" section: the record, or null.
std::string sky_json(const std::optional<SkyState>& sky);

}  // namespace navorin::tides
