// The one shared state record of the core, behind one mutex. Each subsystem keeps its part
// here.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "device/device.h"
#include "charts/charts.h"
#include "explain/explain.h"
#include "connections/connections.h"
#include "runtime/clock.h"
#include "settings/settings.h"
#include "tides/tides.h"
#include "vessel/vessel.h"
#include "weather/weather.h"
#include "runtime/navigation.h"
#include "routes/routes.h"
#include "base/base.h"

namespace navorin::runtime {

using navorin::ViewAnswers;

struct Notice {
  std::uint64_t seq = 0;
  std::string text;
};

// Answers kept per view. Their full records belong to tides and weather; the runtime needs
// only the texts and numbers that the getters and the document read.
struct WindMapAnswer {
  struct Grid {
    std::uint64_t cols = 0, rows = 0;
    double west = 0, south = 0, east = 0, north = 0;
  };
  std::optional<Grid> speeds;
  std::string cells;  // raw bytes
  std::string barbs;  // GeoJSON
  std::uint64_t seq = 0;
  double at = 0;
  std::uint64_t count = 0;
};

// A whole answer written unchanged into the document: its JSON text, made by its owner.
struct JsonAnswer {
  std::string json;
};

// The chart manager's part, owned by the chart library.
using ChartJob = charts::ChartJob;
using ChartsPart = charts::ChartsState;

// The forecast part, owned by weather.
using WeatherPart = weather::WeatherPart;

struct WifiWatch {
  bool watching = false;
  bool scan_wanted = false;
  std::optional<std::chrono::steady_clock::time_point> last_scan;
  std::optional<std::string> message, message_detail;
  // The device's Wi-Fi as last read, and the network being joined; "wifi" is written from them.
  std::optional<device::WifiState> record;
  std::optional<std::string> joining;
};

struct CoreState {
  explicit CoreState(std::shared_ptr<Clock> clock = system_clock());

  std::shared_ptr<Clock> clock;

  ChartsPart charts;
  WeatherPart weather;
  TimerState timer;
  AnchorWatch anchor_watch;
  std::map<std::uint32_t, bool> ship_alarm_marks;  // MMSI -> silenced
  vessel::ShipTexts ship_texts;  // each ship's text in the last document
  vessel::ShipViewMemory ship_memory;  // each ship's view from its values, while they stay
  WifiWatch wifi_watch;

  settings::SettingsState settings;
  connections::SignalkTokens signalk_tokens;
  // A setting's current value by key; none when missing (each reader has its own default).
  const nlohmann::json* setting(std::string_view key) const;

  std::set<std::string> connections_ask_again;
  // "Trust it" by connection id: the fingerprint the user was shown (empty when not given).
  std::map<std::string, std::string> servers_to_trust;
  // The own boat's and the AIS targets' values, and the lowest and highest seen per path.
  vessel::VesselStore vessel;
  vessel::ValueRanges value_ranges;

  // The latest explanation's point (for "tap_from_boat") and its readings (for tide_at).
  std::optional<LatLon> explain_point;
  std::vector<ExplainReading> explain_readings;

  AheadView ahead;
  AheadMemory ahead_memory;
  std::optional<std::vector<std::string>> joined_networks;
  connections::LookState network_look;
  connections::StatusMap connection_statuses;
  connections::LinkChecks connection_checks;  // for tools and tests only
  connections::SourceRegistry connection_sources;  // never pruned
  connections::FindState find;
  connections::MdnsState mdns;

  std::optional<JsonAnswer> system, import_preview, places, wifi, time_zone;
  device::PlacesBrowser places_browser;  // "places" is written from its view
  std::optional<std::string> display_hardware;
  struct PictureAdded {
    std::string from;
    std::string name;
    std::uint64_t request = 0;
  };
  std::optional<PictureAdded> picture_added;

  std::optional<std::string> routes_folder;
  std::vector<MarkerView> markers;
  std::vector<SavedRouteView> saved_routes;
  std::optional<std::string> saved_error, route_suggested_name;
  std::vector<SavedTrackView> tracks;
  std::optional<TrackRecordingView> track_recording;
  std::uint64_t tracks_version = 0;
  routes::RouteProgress route_progress;  // the next waypoint while following
  std::optional<routes::GpxDocument> import_document;  // the open import's file
  routes::TracksPart tracks_part;                      // the recording and the tracks' lines
  routes::RouteReach route_reach;                      // waypoints behind land, for the tracker

  // Tide, current and sky answers with their numbers and per-view stores.
  tides::TidesState tides;

  // Single answers and their numbers.
  std::optional<JsonAnswer> explain, wind;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> wind_along;  // {seq, count}
  std::string wind_along_text;
  std::uint64_t explain_seq = 0, wind_along_seq = 0;

  ViewAnswers<WindMapAnswer> weather_maps;

  std::optional<Notice> notice;
  std::size_t last_document_size = 0;  // the state document's last size, to size the next
  double clock_offset = 0;
  bool diagnostics = false;

  // Posting the same text again still raises seq, so the front end shows it again.
  void post_notice(std::string text);

  // Wall-clock time plus the user's time shift: the time every prediction is for.
  double shifted_now() const { return clock->wall_now() + clock_offset; }
};

// Shared ownership of the state and its lock, as every task and job holds it.
struct SharedState {
  explicit SharedState(std::shared_ptr<Clock> clock = system_clock()) : state(std::move(clock)) {}
  std::mutex mutex;
  CoreState state;
};
using StatePtr = std::shared_ptr<SharedState>;

}  // namespace navorin::runtime
