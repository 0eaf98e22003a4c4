// The commands that the front end sends to the core, one JSON text each, and their decoding.
//
// A command is either an object whose member "cmd" names it ({"cmd":"route_add","lat":50.5,
// "lon":-1.25}) or an array whose first element names it and whose further elements are its
// members in member order (["route_add",50.5,-1.25]). `Command::deserialize` is a pure function:
// it checks JSON types and the ranges of whole numbers only; every other check belongs to the
// handling of the command.
//
// The alternatives of `Command` stand in a fixed order (0 to 95) on which the dispatch relies;
// the members of each struct stand in member order, which is also the order of the array form.
// Member types: number -> double, whole number 0-65535 -> uint16_t, whole number >= 0 ->
// uint64_t, signed 32-bit whole number -> int32_t, true/false -> bool, text -> std::string,
// list of T -> std::vector<T>, any JSON value -> nlohmann::json, optional T -> std::optional<T>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base.h"

namespace navorin {

// Any JSON value: whole numbers stay whole, object members are held sorted by name.
using JsonValue = nlohmann::json;

namespace cmd {

// Connection, network, Wi-Fi and time-zone commands.
struct ConnectTcp {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const ConnectTcp&) const = default;
};
struct Disconnect { bool operator==(const Disconnect&) const = default; };
struct NetworkLook { bool operator==(const NetworkLook&) const = default; };
struct NetworkLookStop { bool operator==(const NetworkLookStop&) const = default; };
struct ConnectionsFind { bool operator==(const ConnectionsFind&) const = default; };
struct ConnectionsFindStop { bool operator==(const ConnectionsFindStop&) const = default; };
struct BoatWifiTrust { bool operator==(const BoatWifiTrust&) const = default; };
struct ConnectionAdd {
  std::optional<std::string> host;
  std::uint16_t port = 0;
  std::string name;                 // default ""
  std::optional<std::string> kind;  // "signalk", "nmea2000", or none for NMEA 0183
  bool operator==(const ConnectionAdd&) const = default;
};
struct ConnectionSet {
  std::string id;
  std::optional<bool> on;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  std::optional<std::string> name;
  bool operator==(const ConnectionSet&) const = default;
};
struct ConnectionMove {
  std::string id;
  std::int32_t by = 0;
  bool operator==(const ConnectionMove&) const = default;
};
struct ConnectionRemove {
  std::string id;
  bool operator==(const ConnectionRemove&) const = default;
};
struct ConnectionAskAgain {
  std::string id;
  bool operator==(const ConnectionAskAgain&) const = default;
};
struct ConnectionTrustServer {
  std::string id;
  std::optional<std::string> fingerprint;  // the certificate the user was shown
  bool operator==(const ConnectionTrustServer&) const = default;
};

// Anchor, alarm and chart commands.
struct AheadAck { bool operator==(const AheadAck&) const = default; };
struct AlarmsSilence { bool operator==(const AlarmsSilence&) const = default; };
struct AnchorDrop {
  std::optional<double> lat;  // both none: at the boat's position
  std::optional<double> lon;
  bool operator==(const AnchorDrop&) const = default;
};
struct AnchorRaise { bool operator==(const AnchorRaise&) const = default; };
struct AnchorMove {
  double lat = 0;
  double lon = 0;
  bool operator==(const AnchorMove&) const = default;
};
struct ChartsOpen {
  std::string dir;
  bool operator==(const ChartsOpen&) const = default;
};
struct ChartsAreaAround {
  double lat = 0;
  double lon = 0;
  std::optional<double> size_nm;  // none: 25 nautical miles
  bool operator==(const ChartsAreaAround&) const = default;
};
struct ChartsSetArea {
  double west = 0;
  double south = 0;
  double east = 0;
  double north = 0;
  bool operator==(const ChartsSetArea&) const = default;
};
struct ChartsRefresh { bool operator==(const ChartsRefresh&) const = default; };
struct ChartsGet { bool operator==(const ChartsGet&) const = default; };
struct ChartsUpdateAll { bool operator==(const ChartsUpdateAll&) const = default; };
struct ChartsRemove {
  std::string name;
  bool operator==(const ChartsRemove&) const = default;
};
struct ChartsRemoveArea { bool operator==(const ChartsRemoveArea&) const = default; };
struct ChartsRemoveTitled {
  std::string title;
  bool operator==(const ChartsRemoveTitled&) const = default;
};
struct ChartsCancel { bool operator==(const ChartsCancel&) const = default; };
struct ChartsMapView {
  double lat = 0;
  double lon = 0;
  double zoom = 0;
  bool operator==(const ChartsMapView&) const = default;
};
struct ChartsOfferDismiss { bool operator==(const ChartsOfferDismiss&) const = default; };

// Settings and report commands.
struct SettingsOpen {
  std::string path;
  bool operator==(const SettingsOpen&) const = default;
};
struct SettingsSet {
  std::string key;
  JsonValue value;  // JSON null is a value here, not an absence
  bool operator==(const SettingsSet&) const = default;
};
struct SettingsReset {
  std::string key;
  bool operator==(const SettingsReset&) const = default;
};
struct Diagnostics {
  bool on = false;
  bool operator==(const Diagnostics&) const = default;
};
struct SaveReport {
  std::string text;
  bool operator==(const SaveReport&) const = default;
};

// Route and track commands.
struct RouteAdd {
  double lat = 0;
  double lon = 0;
  bool operator==(const RouteAdd&) const = default;
};
struct RouteInsert {
  std::uint64_t index = 0;
  double lat = 0;
  double lon = 0;
  bool operator==(const RouteInsert&) const = default;
};
struct RouteMove {
  std::uint64_t index = 0;
  double lat = 0;
  double lon = 0;
  bool operator==(const RouteMove&) const = default;
};
struct RouteDelete {
  std::uint64_t index = 0;
  bool operator==(const RouteDelete&) const = default;
};
struct RouteClear { bool operator==(const RouteClear&) const = default; };
struct RouteLeave {
  double unix = 0;
  bool operator==(const RouteLeave&) const = default;
};
struct RouteFollow {
  bool on = false;
  bool operator==(const RouteFollow&) const = default;
};
struct RouteSave {
  std::int32_t utc_offset_min = 0;
  std::optional<std::string> name;  // default none
  bool operator==(const RouteSave&) const = default;
};
struct RouteSuggestName {
  std::int32_t utc_offset_min = 0;
  bool operator==(const RouteSuggestName&) const = default;
};
struct RouteOpen {
  std::string id;
  bool operator==(const RouteOpen&) const = default;
};
struct RouteSavedRename {
  std::string id;
  std::string name;
  bool operator==(const RouteSavedRename&) const = default;
};
struct RouteSavedDelete {
  std::string id;
  bool operator==(const RouteSavedDelete&) const = default;
};
struct TrackStart { bool operator==(const TrackStart&) const = default; };
struct TrackStop {
  std::int32_t utc_offset_min = 0;
  bool operator==(const TrackStop&) const = default;
};
struct TrackShow {
  std::string id;
  bool on = false;
  bool operator==(const TrackShow&) const = default;
};
struct TrackRename {
  std::string id;
  std::string name;
  bool operator==(const TrackRename&) const = default;
};
struct TrackDelete {
  std::string id;
  bool operator==(const TrackDelete&) const = default;
};

// Import and export commands.
struct ImportRead {
  std::string path;
  bool operator==(const ImportRead&) const = default;
};
struct ImportAdd {
  std::vector<std::uint64_t> routes;  // default []
  std::vector<std::uint64_t> tracks;  // default []
  std::vector<std::uint64_t> markers; // default []
  std::int32_t utc_offset_min = 0;
  bool operator==(const ImportAdd&) const = default;
};
struct ImportClose { bool operator==(const ImportClose&) const = default; };
struct Export {
  std::string path;
  std::vector<std::string> routes;     // default []
  std::vector<std::string> tracks;     // default []
  std::vector<std::uint64_t> markers;  // default []
  std::vector<JsonValue> dashboards;   // default []
  bool operator==(const Export&) const = default;
};

// Timer and value commands.
struct TimerSet {
  double seconds = 0;
  bool operator==(const TimerSet&) const = default;
};
struct TimerStart { bool operator==(const TimerStart&) const = default; };
struct TimerPause { bool operator==(const TimerPause&) const = default; };
struct TimerReset { bool operator==(const TimerReset&) const = default; };
struct ValueRangeReset {
  std::string path;
  bool operator==(const ValueRangeReset&) const = default;
};

// Picture and place commands.
struct PictureAdd {
  std::string path;
  // Echoed in "picture_added", so that choosing the same file again is told apart from the
  // last report, which it would otherwise repeat unchanged.
  std::uint64_t request = 0;  // default 0
  bool operator==(const PictureAdd&) const = default;
};
struct PlacesWatch {
  bool on = false;
  std::optional<std::string> home;    // default none
  std::optional<std::string> folder;  // default none
  bool operator==(const PlacesWatch&) const = default;
};
struct PlaceOpen {
  std::string id;
  bool operator==(const PlaceOpen&) const = default;
};
struct PlaceFolder {
  std::string into;
  bool operator==(const PlaceFolder&) const = default;
};
struct PlaceExport {
  std::string name;
  std::vector<std::string> routes;     // default []
  std::vector<std::string> tracks;     // default []
  std::vector<std::uint64_t> markers;  // default []
  std::vector<JsonValue> dashboards;   // default []
  bool operator==(const PlaceExport&) const = default;
};

// Marker commands.
struct MarkerAtBoat { bool operator==(const MarkerAtBoat&) const = default; };
struct MarkerAdd {
  double lat = 0;
  double lon = 0;
  std::string icon;
  std::string name;  // default ""
  bool operator==(const MarkerAdd&) const = default;
};
// With "id", the marker of that id (none: nothing happens); else the one at "index".
struct MarkerDelete {
  std::uint64_t index = 0;
  std::optional<std::uint64_t> id;
  bool operator==(const MarkerDelete&) const = default;
};
struct MarkerShow {
  std::uint64_t index = 0;
  bool shown = false;
  std::optional<std::uint64_t> id;
  bool operator==(const MarkerShow&) const = default;
};
struct MarkerRename {
  std::uint64_t index = 0;
  std::string name;
  std::optional<std::uint64_t> id;
  bool operator==(const MarkerRename&) const = default;
};

// Explanation, tide and current commands.
struct ExplainAt {
  double lat = 0;
  double lon = 0;
  double zoom = 0;
  double radius_m = 0;
  std::optional<std::string> station;
  std::optional<double> station_m;
  std::optional<double> from;  // the tide is asked for only when from and to are both given
  std::optional<double> to;
  bool operator==(const ExplainAt&) const = default;
};
struct TideAt {
  double lat = 0;
  double lon = 0;
  std::optional<std::string> station;
  std::optional<double> station_m;
  double from = 0;
  double to = 0;
  bool operator==(const TideAt&) const = default;
};
struct TideClear { bool operator==(const TideClear&) const = default; };
struct CurrentAt {
  double lat = 0;
  double lon = 0;
  double reach_m = 0;
  double from = 0;
  double to = 0;
  bool operator==(const CurrentAt&) const = default;
};
struct CurrentClear { bool operator==(const CurrentClear&) const = default; };
struct CurrentView {
  std::string view;
  double lat = 0;
  double lon = 0;
  double reach_m = 0;
  double from = 0;
  double to = 0;
  bool operator==(const CurrentView&) const = default;
};
struct CurrentsMap {
  std::string view = "home";
  double west = 0;
  double south = 0;
  double east = 0;
  double north = 0;
  bool operator==(const CurrentsMap&) const = default;
};
struct CurrentsMapClear {
  std::string view = "home";
  bool operator==(const CurrentsMapClear&) const = default;
};

// Weather, wind and clock commands.
struct WeatherDownload {
  double west = 0;
  double south = 0;
  double east = 0;
  double north = 0;
  bool operator==(const WeatherDownload&) const = default;
};
struct WeatherCancel { bool operator==(const WeatherCancel&) const = default; };
struct WeatherMap {
  std::string view = "home";
  double west = 0;
  double south = 0;
  double east = 0;
  double north = 0;
  double zoom = 0;
  bool operator==(const WeatherMap&) const = default;
};
struct WeatherMapClear {
  std::string view = "home";
  bool operator==(const WeatherMapClear&) const = default;
};
struct WindAt {
  double lat = 0;
  double lon = 0;
  std::optional<double> at;  // default none: now plus the clock offset
  bool operator==(const WindAt&) const = default;
};
struct WindAlong {
  double lat = 0;
  double lon = 0;
  bool operator==(const WindAlong&) const = default;
};
struct WindClear { bool operator==(const WindClear&) const = default; };
struct ClockShift {
  double seconds = 0;
  bool operator==(const ClockShift&) const = default;
};
struct TideChart {
  std::string view = "home";
  double lat = 0;
  double lon = 0;
  std::optional<std::string> station;
  bool detail = false;
  std::optional<double> before_h;  // none: 6 hours
  std::optional<double> after_h;   // none: 12 hours
  bool operator==(const TideChart&) const = default;
};
struct TideChartClear {
  std::string view = "home";
  bool operator==(const TideChartClear&) const = default;
};
struct ViewClose {
  std::string view;
  bool operator==(const ViewClose&) const = default;
};

// Device commands.
struct TimeZoneSet {
  std::string zone;
  bool operator==(const TimeZoneSet&) const = default;
};
struct WifiWatch {
  bool on = false;
  bool operator==(const WifiWatch&) const = default;
};
struct WifiScan { bool operator==(const WifiScan&) const = default; };
struct WifiConnect {
  std::string ssid;
  std::optional<std::string> password;  // a secret: never log or show it
  bool operator==(const WifiConnect&) const = default;
};
struct WifiForget {
  std::string ssid;
  bool operator==(const WifiForget&) const = default;
};
struct WifiEnable {
  bool on = false;
  bool operator==(const WifiEnable&) const = default;
};

}  // namespace cmd

// The alternatives in variant order: the index of an alternative is its command number.
using CommandVariant = std::variant<
    cmd::ConnectTcp, cmd::Disconnect, cmd::NetworkLook, cmd::NetworkLookStop,            // 0-3
    cmd::ConnectionsFind, cmd::ConnectionsFindStop, cmd::BoatWifiTrust,                  // 4-6
    cmd::ConnectionAdd, cmd::ConnectionSet, cmd::ConnectionMove, cmd::ConnectionRemove,  // 7-10
    cmd::ConnectionAskAgain, cmd::ConnectionTrustServer, cmd::AheadAck,                  // 11-13
    cmd::AlarmsSilence, cmd::AnchorDrop, cmd::AnchorRaise, cmd::AnchorMove,              // 14-17
    cmd::ChartsOpen, cmd::ChartsAreaAround, cmd::ChartsSetArea, cmd::ChartsRefresh,      // 18-21
    cmd::ChartsGet, cmd::ChartsUpdateAll, cmd::ChartsRemove, cmd::ChartsRemoveArea,      // 22-25
    cmd::ChartsRemoveTitled, cmd::ChartsCancel, cmd::ChartsMapView,                      // 26-28
    cmd::ChartsOfferDismiss, cmd::SettingsOpen, cmd::SettingsSet, cmd::SettingsReset,    // 29-32
    cmd::Diagnostics, cmd::SaveReport, cmd::RouteAdd, cmd::RouteInsert, cmd::RouteMove,  // 33-37
    cmd::RouteDelete, cmd::RouteClear, cmd::RouteLeave, cmd::RouteFollow,                // 38-41
    cmd::RouteSave, cmd::RouteSuggestName, cmd::RouteOpen, cmd::RouteSavedRename,        // 42-45
    cmd::RouteSavedDelete, cmd::TrackStart, cmd::TrackStop, cmd::TrackShow,              // 46-49
    cmd::TrackRename, cmd::TrackDelete, cmd::ImportRead, cmd::ImportAdd,                 // 50-53
    cmd::ImportClose, cmd::Export, cmd::TimerSet, cmd::TimerStart, cmd::TimerPause,      // 54-58
    cmd::TimerReset, cmd::ValueRangeReset, cmd::PictureAdd, cmd::PlacesWatch,            // 59-62
    cmd::PlaceOpen, cmd::PlaceFolder, cmd::PlaceExport, cmd::MarkerAtBoat,               // 63-66
    cmd::MarkerAdd, cmd::MarkerDelete, cmd::MarkerShow, cmd::MarkerRename,               // 67-70
    cmd::ExplainAt, cmd::TideAt, cmd::TideClear, cmd::CurrentAt, cmd::CurrentClear,      // 71-75
    cmd::CurrentView, cmd::CurrentsMap, cmd::CurrentsMapClear, cmd::WeatherDownload,     // 76-79
    cmd::WeatherCancel, cmd::WeatherMap, cmd::WeatherMapClear, cmd::WindAt,              // 80-83
    cmd::WindAlong, cmd::WindClear, cmd::ClockShift, cmd::TideChart,                     // 84-87
    cmd::TideChartClear, cmd::ViewClose, cmd::TimeZoneSet, cmd::WifiWatch,               // 88-91
    cmd::WifiScan, cmd::WifiConnect, cmd::WifiForget, cmd::WifiEnable>;                  // 92-95

inline constexpr std::size_t kCommandCount = 96;
static_assert(std::variant_size_v<CommandVariant> == kCommandCount);

// One decoded command. It is a std::variant, so std::visit, std::get_if and index() work on it.
struct Command : CommandVariant {
  using CommandVariant::CommandVariant;
  Command() = default;

  // Decodes one command text. The error's message is the refusal text, for example
  // "missing field `lat`" or "trailing characters at line 1 column 20"; `Core::command`
  // puts "not a valid command: " in front of it.
  static Result<Command> deserialize(std::string_view text);

  const CommandVariant& as_variant() const { return *this; }
  CommandVariant& as_variant() { return *this; }
};

// The "cmd" text of a command ("route_add") and its variant name ("RouteAdd").
std::string_view command_tag(const Command& command);
std::string_view command_variant_name(const Command& command);
// The same by command number (0 to 95); an empty text beyond the last.
std::string_view command_tag_at(std::size_t index);
std::string_view command_variant_name_at(std::size_t index);
// The command number of a tag, compared byte for byte; none for a text that is no tag.
std::optional<std::size_t> find_command_tag(std::string_view tag);
// The same, with the refusal of a text that is no tag: "unknown variant `route`, expected one
// of `connect_tcp`, ..., `wifi_enable`" (control characters of the text written escaped).
Result<std::size_t> match_command_tag(std::string_view tag);

// The canonical JSON of a decoded command: {"variant":"RouteAdd","members":{"lat":50.5,
// "lon":-1.25}}, members in member order, none as null, doubles always with a fraction or an
// exponent (59.0), objects of JSON values with their names in byte order.
std::string command_to_json(const Command& command);
// The same command as a command text in the object form, every member given:
// {"cmd":"route_add","lat":50.5,"lon":-1.25}. It decodes to the same command.
std::string command_to_text(const Command& command);

// The "cmd" tag of a command text for a log line, found without decoding the members; it works
// on texts that are refused too. A refused command is logged with this only, never with its
// members or its refusal text (a Wi-Fi password is a member). Control characters and
// non-ASCII bytes are escaped and long texts cut; none when no tag can be found.
std::optional<std::string> command_tag_for_log(std::string_view text);

// A refusal text fit for a log line: the values it quotes (texts, and numbers in `...`) are
// replaced by "..." so that no member's value reaches the log; member names and positions stay.
std::string refusal_for_log(std::string_view refusal);

}  // namespace navorin
